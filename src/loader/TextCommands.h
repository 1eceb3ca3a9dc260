#pragma once
// The loader's commands on profiles of either kind that send nothing: --check and --convert.

#include <cstdio>

#include "loader/LoaderOptions.h"

namespace v72 {

// --check FILE: reads it, says which kind it is and what the checks before a download find.
// 0 when they find nothing, 7 when they find something, 3 when the file is refused.
int RunCheckCommand(const LoaderOptions& options, std::FILE* out, std::FILE* err);

// --convert IN OUT: IN of either kind (told by its content; - for standard input) written to
// OUT as the kind OUT's name says, or the other kind for - and other names. Nothing is written
// unless IN is read whole.
int RunConvertCommand(const LoaderOptions& options, std::FILE* in, std::FILE* out, std::FILE* err);

}  // namespace v72
