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

// The hive as its file holds it now; a missing file is an empty hive. Reading takes no lock: files
// are only ever replaced whole, so a reader sees the old content or the new one.
LONG LoadHive(RegistryHiveId hive, RegistryHive& content);

// Reads the hive, lets `change` work on it and writes it back when `change` succeeds and says it
// modified it, all under the hive's file lock so that no other writer's change is lost. Returns the
// result of `change`, or the error that kept the hive from being read or written.
using HiveChange = std::function<LONG(RegistryHive& content, bool& modified)>;
LONG UpdateHive(RegistryHiveId hive, const HiveChange& change);
