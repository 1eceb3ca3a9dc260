#pragma once
// The transfer library the program links (libpadlink for KeyCfgTool, libpadsend for
// V72CmdLoader: the same C interface), as the table a DownloadSession takes. Include it only
// from code of a target that links one of the two.

#include "download/DownloadSession.h"
#include "padlink/TransferLibrary.h"

namespace v72 {

inline TransferFunctions LinkedTransferFunctions() {
  return {&::RegisterTransferWindow, &::SendTransferReport, &::TransferTarget,
          &::TransferError,          &::LockTransferTarget, &::UnlockTransferTarget};
}

}  // namespace v72
