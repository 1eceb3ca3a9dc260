#pragma once
// The two spellings of a text profile: YAML for people, JSON as its strict form. A file's name
// says which: `.json` is JSON both ways.

#include <QString>

namespace v72 {

enum class TextSyntax { Yaml, Json };

inline TextSyntax SyntaxOfName(const QString& path) {
  return path.endsWith(QLatin1String(".json"), Qt::CaseInsensitive) ? TextSyntax::Json : TextSyntax::Yaml;
}

}  // namespace v72
