#pragma once
// The input of the recorded-file harness, shared with the seed maker that writes recordings through the
// radar libraries' own recorders and turns them into inputs.
//
// Layout: one byte, its bit 0 the family (0 Talvex or Miraxa, 1 Brenvo) and the rest the kind among
// those the family records; then, per data file, one byte for its number in the file name, four bytes
// little-endian for its length (cut short where the input ends) and its bytes.

#include "models/playback/Playback.h"

#include "common/TaggedRecords.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kelda_fuzz {

struct RecordedFile {
    uint8_t number = 0;
    std::string bytes;
};

struct RecordingInput {
    bool brenvo = false;
    int kind = kelda::PLAYBACK_STATUS;
    std::vector<RecordedFile> files;
};

// The kinds each family records, by playback kind index.
inline const std::vector<int>& recordedKinds(bool brenvo) {
    static const std::vector<int> talvex{kelda::PLAYBACK_STATUS, kelda::PLAYBACK_TRACK, kelda::PLAYBACK_MEAS,
                                         kelda::PLAYBACK_DET, kelda::PLAYBACK_RVMAP};
    static const std::vector<int> orvel{kelda::PLAYBACK_STATUS, kelda::PLAYBACK_TRACK, kelda::PLAYBACK_MEAS,
                                        kelda::PLAYBACK_DET, kelda::PLAYBACK_KINEM};
    return brenvo ? orvel : talvex;
}

inline RecordingInput decodeRecording(const uint8_t* data, size_t size) {
    RecordingInput input;
    if (size == 0) {
        return input;
    }
    input.brenvo = (data[0] & 1) != 0;
    const std::vector<int>& kinds = recordedKinds(input.brenvo);
    input.kind = kinds[(data[0] >> 1) % kinds.size()];
    readTaggedRecords(data + 1, size - 1, [&](uint8_t number, std::string bytes) {
        input.files.push_back(RecordedFile{number, std::move(bytes)});
    });
    return input;
}

inline std::string encodeRecording(const RecordingInput& input) {
    const std::vector<int>& kinds = recordedKinds(input.brenvo);
    size_t kindIndex = 0;
    while (kindIndex < kinds.size() && kinds[kindIndex] != input.kind) {
        ++kindIndex;
    }
    std::string out(1, char(kindIndex << 1 | (input.brenvo ? 1 : 0)));
    for (const RecordedFile& file : input.files) {
        appendTaggedRecord(out, file.number, file.bytes);
    }
    return out;
}

} // namespace kelda_fuzz
