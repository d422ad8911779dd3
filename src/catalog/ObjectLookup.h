#pragma once
// Detail queries about one object of a catalogue (its names, designations, links): the object's id is
// the statement's first parameter. A catalogue that is not open answers nothing; a failing statement is
// logged and answers nothing, so a damaged detail table never stops the sky.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "catalog/Connection.h"
#include "catalog/FixedObjectDatabase.h"
#include "catalog/Row.h"

namespace orvella {

// Runs `sql` with `id` and then `extra` as parameters and hands each row to `each`. False when the
// catalogue is missing or not open, or when the statement fails (logged as "<kind> lookup failed: ...").
bool lookupObjectRows(const FixedObjectDatabase* catalogue, std::int64_t id, const std::string& sql,
                      const SqlParams& extra, const std::function<void(const Row&)>& each,
                      const std::string& kind);

// The first column of the first row of such a lookup, or nothing.
std::optional<std::string> lookupObjectText(const FixedObjectDatabase* catalogue, std::int64_t id,
                                            const std::string& sql, const SqlParams& extra,
                                            const std::string& kind);

} // namespace orvella
