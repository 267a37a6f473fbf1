// terminal.h: whether the standard streams are terminals, for progress lines.
#pragma once

namespace znsshot::host {

bool StandardOutputIsTerminal();
bool StandardErrorIsTerminal();

}  // namespace znsshot::host
