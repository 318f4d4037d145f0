#pragma once

// The limits every test's waits share, with or without Qt.
namespace test_limits {

// How long a test waits for something that should happen: enough for a machine several times slower
// than a developer's, running the whole suite in parallel beside other builds. A wait that holds ends as
// soon as its condition does, so only a failing test pays for the length.
constexpr int WAIT_MS = 30000;

// What a call that must not block, or that a shutdown or a refusal ends at once, may take on a loaded
// machine: a hang stands out, a busy machine does not. The waits such a call would otherwise sit out
// are made longer still.
constexpr int NO_HANG_MS = 5000;

} // namespace test_limits
