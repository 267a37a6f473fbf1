// registry_store.h: the hive files: where they live, reading them, and changing them safely when
// several processes write at once.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "registry_hive.h"

enum class RegistryHiveId { kCurrentUser, kLocalMachine };

// The hive's name in its file's key lines.
std::string_view HiveRootName(RegistryHiveId hive);

// The hive as its file holds it now; a missing file is an empty hive, and a file that cannot be read
// whole gives the keys before its first unsound line. Reading takes no lock: files are only ever
// replaced whole, so a reader sees the old content or the new one. In a batch of the calling thread
// (BeginHiveBatch), the batch's content.
LONG LoadHive(RegistryHiveId hive, RegistryHive& content);

// Reads the hive, lets `change` work on it and writes it back when `change` succeeds and says it
// modified it, all under the hive's file lock so that no other writer's change is lost. Returns the
// result of `change`, or the error that kept the hive from being read or written:
// ERROR_REGISTRY_CORRUPT when its file cannot be read whole, which is then left as it is
// (LastHiveDamage says where). `change` leaves the content as it was when it fails. In a batch of
// the calling thread, `change` works on the batch's content and nothing is written yet.
using HiveChange = std::function<LONG(RegistryHive& content, bool& modified)>;
LONG UpdateHive(RegistryHiveId hive, const HiveChange& change);

// A batch makes the calling thread's changes to a hive one: it holds the hive's file lock from
// Begin to End, and End writes every change in one replacement of the file (commit) or drops them.
// Batches do not nest; Begin refuses a hive whose file cannot be read whole.
LONG BeginHiveBatch(RegistryHiveId hive);
LONG EndHiveBatch(bool commit);

// "<file>, line <n>": the hive file and line of the calling thread's last change refused with
// ERROR_REGISTRY_CORRUPT; empty before any.
const std::string& LastHiveDamage();
