// Clip encoders where FFmpeg is not built (the browser build): every clip is refused with the
// reason, so a recording fails at Start and leaves nothing behind.
#include "platform/capture/clip_encoder.h"

namespace pf {

std::unique_ptr<ClipEncoder> CreateAvEncoder(const ClipSpec&, int, std::string& error) {
    error = "this build records no clips";
    return nullptr;
}

std::unique_ptr<ClipEncoder> CreateGifEncoder(const ClipSpec&, int, std::string& error) {
    error = "this build records no clips";
    return nullptr;
}

}  // namespace pf
