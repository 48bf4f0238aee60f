#pragma once
// Windows paths stay texts inside the program; they are mapped to host paths
// under a prefix folder (one folder per drive letter) only where a file is touched.
#include <QString>

namespace plat {

// The prefix folder: $PAYMORA_PREFIX, else ~/.local/share/paymora. Read on every call
// so tests can point it at a fresh temporary folder.
QString prefix();

// Maps a Windows path ("c:\\dir\\file.ini", "E:\\FOLHA\\A\\") to a host path under the
// prefix. Each component is matched case-insensitively against what exists; components
// that do not exist keep the letter case given. A path without a drive letter is taken
// relative to the program folder. ".." components are dropped so that no path leaves
// the prefix.
QString hostPath(const QString& winPath);

// The Windows path of a host path inside the prefix ("<prefix>/e/Folha/A" -> "E:\\Folha\\A");
// empty when the path lies outside the prefix's drives.
QString winPathFromHost(const QString& hostPath);

// How a message names a host file: its Windows path when it lies on a drive of the prefix,
// else its name alone (no box shows a folder of the machine).
QString shownPath(const QString& hostPath);

// The program folder ("beside the executable"), with a closing backslash.
QString programDir();      // "C:\\Paymora\\"
// The fixed installation folder, with a closing backslash.
QString installDir();      // "c:\\arquivos de programas\\tovian\\"

bool fileExists(const QString& winPath);
bool dirExists(const QString& winPath);
// Creates the folder with any missing parents; true when it exists afterwards.
bool forceDirectories(const QString& winPath);
bool deleteFile(const QString& winPath);

// Joins a folder and a name, inserting a backslash when the folder lacks one.
QString joinWin(const QString& folder, const QString& name);
// "C:\\a\\b.txt" -> "C:\\a\\"; "b.txt" -> "".
QString extractFilePath(const QString& winPath);
// "C:\\a\\b.txt" -> "b.txt".
QString extractFileName(const QString& winPath);
// Adds a closing backslash when missing.
QString includeTrailingBackslash(const QString& folder);

} // namespace plat
