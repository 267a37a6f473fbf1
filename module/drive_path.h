// drive_path.h: the file names the property page is given, as paths of the system it runs on.
#pragma once

#include <string>

namespace znsshot {

// Windows: the name as it is. Elsewhere a name that starts with a drive letter and a colon
// ("c:\dump1.bmp", "D:/pictures/x.bmp") lies inside that drive's folder, as Wine keeps its drives:
// $ZNSSHOT_DRIVE_<LETTER> when set, else $XDG_DATA_HOME/znsshot/drive_<letter>, else
// ~/.local/share/znsshot/drive_<letter>; its "." and ".." parts are resolved as Windows does, never
// above the drive's top. Backslashes become slashes in every name; a name without a drive letter is
// otherwise taken as it is.
std::string LocalFilePath(const std::string& name);

// The folder of the drive that LocalFilePath put the name in; empty for a name without a drive
// letter (and always on Windows).
std::string DriveFolderOf(const std::string& name);

// Makes the folder, and the folders above it, when missing. false when it cannot be made.
bool MakeFolders(const std::string& folder);

}  // namespace znsshot
