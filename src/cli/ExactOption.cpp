#include "cli/ExactOption.h"

#include "archive/Inflate.h"

TOptionDef ExactOptionDef() { return {"--exact", "", "decode zlib streams with zlib itself (slower)"}; }

void ApplyExactOption(const TInvocation& invocation) {
    // The fast decoders check only the first block of a stream against
    // zlib's rules; zlib checks every block.
    if (invocation.Has("--exact")) UseInflater(TInflater::Zlib);
}
