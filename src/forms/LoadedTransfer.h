#pragma once
// The transfer library loaded when the first download needs it, as the table a DownloadSession
// takes. Linked, it would be loaded at every start with the HID and udev libraries it brings.
// A library that cannot be loaded leaves functions that send nothing and say why.

#include <string>

#include "download/DownloadSession.h"

namespace v72 {

// `library` is a file name, found as the program's own libraries are (its RUNPATH).
TransferFunctions LoadedTransferFunctions(const std::string& library);

}  // namespace v72
