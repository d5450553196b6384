// slosh_default_setting IN.json OUT: the built-in default settings, encrypted with the build's
// codec (byte form, head length 3). The readable document lives in assets/; the app only ever sees
// the encrypted bytes. Fails (exit 1) on a document that is not a JSON object, so a typo breaks the
// build instead of shipping defaults that silently read as "not configured".
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "data/enc_str.h"
#include "platform/storage/file_io.h"
#include "platform/storage/json.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: slosh_default_setting IN.json OUT\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const auto doc = pf::ParseJsonObject(text.str());
    if (!in || !doc) {
        std::fprintf(stderr, "slosh_default_setting: %s is not a JSON object\n", argv[1]);
        return 1;
    }
    constexpr int ENC_HEAD_DEFT = 3;
    const std::vector<uint8_t> bytes = EncStr::EncDataToByte(pf::DumpJson(*doc), ENC_HEAD_DEFT);
    if (!pf::WriteFileAtomic(argv[2], bytes)) {
        std::fprintf(stderr, "slosh_default_setting: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
