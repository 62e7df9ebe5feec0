#pragma once

#include <QByteArrayView>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace yurane::fuzz {

// Reads a fuzzer's bytes as fields: a byte, or a length byte and that many bytes.
class FuzzInput {
public:
    FuzzInput(const uint8_t* data, size_t size)
        : rest(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)) {}

    uint8_t byte() {
        if (rest.isEmpty()) {
            return 0;
        }
        const auto value = static_cast<uint8_t>(rest.front());
        rest = rest.sliced(1);
        return value;
    }

    QByteArrayView field() {
        const qsizetype length = std::min<qsizetype>(byte(), rest.size());
        const QByteArrayView value = rest.first(length);
        rest = rest.sliced(length);
        return value;
    }

    QByteArrayView remaining() const { return rest; }

private:
    QByteArrayView rest;
};

// A broken rule ends the run, so that libFuzzer keeps the input.
inline void require(bool holds, const char* rule) {
    if (!holds) {
        std::fprintf(stderr, "rule broken: %s\n", rule);
        std::abort();
    }
}

} // namespace yurane::fuzz
