// Saves SIZE bytes to PATH through the atomic writer, so a test can watch or kill a save in
// another process: atomic_write_tool [--named] PATH SIZE. Exit 0 when saved, 1 with the reason.

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <QByteArray>

#include "platform/LocalPath.h"
#include "platform/SafeFile.h"

int main(int argc, char** argv) {
  int arg = 1;
  if (arg < argc && std::strcmp(argv[arg], "--named") == 0) {
    v72::UseUnnamedTemporaries(false);
    ++arg;
  }
  if (argc - arg != 2) {
    std::fputs("usage: atomic_write_tool [--named] PATH SIZE\n", stderr);
    return 2;
  }
  QByteArray bytes(std::atoll(argv[arg + 1]), 'n');
  QString reason;
  if (v72::WriteFileAtomically(v72::PathFromBytes(argv[arg]), bytes, reason)) return 0;
  std::fprintf(stderr, "%s\n", reason.toLocal8Bit().constData());
  return 1;
}
