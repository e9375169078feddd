#include "Crc32.h"

#include <libdeflate.h>

// libdeflate's crc32() complements on entry and exit; the running value here
// is the raw register, so it is complemented around the call.
void UpdateCRC32(const void* data, size_t count, uint32_t& crc, bool startAndFinish) {
    uint32_t reg = startAndFinish ? 0xFFFFFFFFu : crc;
    if (count > 0) reg = ~libdeflate_crc32(~reg, data, count);
    crc = startAndFinish ? ~reg : reg;
}

uint32_t Crc32Of(const void* data, size_t count) { return count == 0 ? 0 : libdeflate_crc32(0, data, count); }
