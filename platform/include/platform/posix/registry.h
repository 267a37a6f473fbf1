// registry.h: the Win32 registry functions, over hives kept as text files.
#pragma once

#include "platform/posix/types.h"

struct PlatformRegistryKey;
typedef PlatformRegistryKey* HKEY;
typedef HKEY* PHKEY;
typedef DWORD REGSAM;
typedef LONG LSTATUS;

// The predefined keys carry the Windows handle values.
#define HKEY_CLASSES_ROOT ((HKEY)(ULONG_PTR)((LONG)0x80000000))
#define HKEY_CURRENT_USER ((HKEY)(ULONG_PTR)((LONG)0x80000001))
#define HKEY_LOCAL_MACHINE ((HKEY)(ULONG_PTR)((LONG)0x80000002))

#define KEY_QUERY_VALUE 0x0001
#define KEY_SET_VALUE 0x0002
#define KEY_CREATE_SUB_KEY 0x0004
#define KEY_ENUMERATE_SUB_KEYS 0x0008
#define KEY_NOTIFY 0x0010
#define KEY_CREATE_LINK 0x0020
#define KEY_WOW64_64KEY 0x0100
#define KEY_WOW64_32KEY 0x0200
#define KEY_READ 0x20019
#define KEY_WRITE 0x20006
#define KEY_EXECUTE KEY_READ
#define KEY_ALL_ACCESS 0xF003F

#define REG_OPTION_NON_VOLATILE 0x00000000L
#define REG_CREATED_NEW_KEY 0x00000001L
#define REG_OPENED_EXISTING_KEY 0x00000002L

#define REG_NONE 0
#define REG_SZ 1
#define REG_EXPAND_SZ 2
#define REG_BINARY 3
#define REG_DWORD 4
#define REG_MULTI_SZ 7
#define REG_QWORD 11

// Names of keys and values compare without regard to ASCII case and keep the spelling they were
// created with. In a subkey name, trailing '\'s are dropped and a run of them counts as one, as on
// Windows; a leading '\' fails with ERROR_BAD_PATHNAME, and so, unlike Windows, does a key name
// with a control character or more than 255 characters, which the hive files do not hold.
// Handles carry the rights they were opened with: reading a value needs KEY_QUERY_VALUE, changing one
// KEY_SET_VALUE, listing subkeys KEY_ENUMERATE_SUB_KEYS; otherwise ERROR_ACCESS_DENIED. A handle whose
// key another handle or process has deleted fails with ERROR_KEY_DELETED.
LSTATUS RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult);
LSTATUS RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD Reserved, LPSTR lpClass, DWORD dwOptions,
                        REGSAM samDesired, const SECURITY_ATTRIBUTES* lpSecurityAttributes, PHKEY phkResult,
                        LPDWORD lpdwDisposition);
LSTATUS RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                         LPDWORD lpcbData);
LSTATUS RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData,
                       DWORD cbData);
LSTATUS RegDeleteValueA(HKEY hKey, LPCSTR lpValueName);
// Fails with ERROR_ACCESS_DENIED on a key that has subkeys.
LSTATUS RegDeleteKeyA(HKEY hKey, LPCSTR lpSubKey);
// With a NULL subkey, empties the key of values and subkeys but keeps it.
LSTATUS RegDeleteTreeA(HKEY hKey, LPCSTR lpSubKey);
// Subkeys in the order of their upper-case names; they have no class and no time of last change
// (both come back empty). Values in the order they were first set.
LSTATUS RegEnumKeyExA(HKEY hKey, DWORD dwIndex, LPSTR lpName, LPDWORD lpcchName, LPDWORD lpReserved,
                      LPSTR lpClass, LPDWORD lpcchClass, PFILETIME lpftLastWriteTime);
LSTATUS RegEnumValueA(HKEY hKey, DWORD dwIndex, LPSTR lpValueName, LPDWORD lpcchValueName, LPDWORD lpReserved,
                      LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData);
LSTATUS RegCloseKey(HKEY hKey);

// Not Win32: the folder of the hive files, "user.reg" (HKEY_CURRENT_USER) and "machine.reg"
// (HKEY_LOCAL_MACHINE; HKEY_CLASSES_ROOT is its Software\Classes, as on Windows), REGEDIT4 text that
// several processes may change at once. ZNSSHOT_REGISTRY_DIR moves it; the default is
// $XDG_CONFIG_HOME/znsshot/registry, or ~/.config/znsshot/registry. It is made on the first write.
// The text stays valid until the calling thread asks again.
const char* PlatformRegistryDirectory();

// Not Win32: a hive file that cannot be read whole (a line it cannot parse) is read up to that line,
// but never rewritten from that part: a change to it fails with ERROR_REGISTRY_CORRUPT and leaves
// the file as it is. This names the file and line of the calling thread's last such refusal
// ("/home/u/.config/znsshot/registry/machine.reg, line 7"), "" before any; the text stays valid
// until the thread's next refusal.
const char* PlatformRegistryDamage();

// Not Win32: makes the calling thread's changes to the hive of `root` (a predefined key) one change.
// From Begin to End the thread holds the hive's file lock, so that other writers wait, and its calls
// work on the hive in memory; End writes them in one replacement of the file (commit TRUE) or drops
// them, so that readers see the hive before or after all of them. Batches do not nest
// (ERROR_INVALID_PARAMETER); Begin fails with ERROR_REGISTRY_CORRUPT on a damaged hive.
LSTATUS PlatformRegistryBeginBatch(HKEY root);
LSTATUS PlatformRegistryEndBatch(BOOL commit);
