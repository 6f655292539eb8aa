// The form codecs of both ends: the game's request encoder and decoder
// (HHelper) and the stand-in server's (devserver::FormFields). Each side's
// encoding survives its own decoder and the other side's, both decoders read
// any text the same way, and a value the game encodes cannot split a body.
#include "core/HHelper.h"
#include "devserver/FormFields.h"
#include "fuzz/support/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = fuzz::text(data, size);

    const std::string gameEncoded = HHelper::urlEncode(input);
    const std::string serverEncoded = devserver::formEncode(input);
    FUZZ_CHECK(gameEncoded.find_first_of("&=") == std::string::npos);
    FUZZ_CHECK(HHelper::urlDecode(gameEncoded) == input);
    FUZZ_CHECK(devserver::formDecode(gameEncoded) == input);
    FUZZ_CHECK(devserver::formDecode(serverEncoded) == input);
    FUZZ_CHECK(HHelper::urlDecode(serverEncoded) == input);

    // Both decoders agree on any text, encoded or not.
    FUZZ_CHECK(HHelper::urlDecode(input) == devserver::formDecode(input));

    // A body the game builds from a key and the input as its value is read
    // back by the server as exactly that pair, whatever the input holds.
    const devserver::FormFields fields = devserver::FormFields::parse("ns=fuzz&v=" + gameEncoded);
    FUZZ_CHECK(fields.pairs().size() == 2);
    FUZZ_CHECK(fields.get("v") == input);

    // And any text at all is a body the server can take apart.
    const devserver::FormFields any = devserver::FormFields::parse(input);
    for (const auto& pair : any.pairs()) FUZZ_CHECK(pair.first.size() + pair.second.size() <= size);
    any.getInt("id", -1);
    return 0;
}
