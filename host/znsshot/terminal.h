// terminal.h: whether the standard error is a terminal, for progress lines.
#pragma once

namespace znsshot::host {

bool StandardErrorIsTerminal();

}  // namespace znsshot::host
