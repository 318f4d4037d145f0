#pragma once

namespace kelda {

// Events only carry configuration snapshots by shared pointer; the record is built with the
// configuration itself.
class Config;

} // namespace kelda
