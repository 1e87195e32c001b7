// zmrpack's command line. The input is the arguments after the program's name, each ended by a
// zero byte (as the system hands them over); the command line is parsed, never run.
//
// Oracles besides not crashing:
// - a refusal is a failure of wrong input (exit status 2) with a message and, unless an
//   argument is not UTF-8, the usage of the command concerned; no other exception comes out;
// - an argument that is not valid UTF-8 (an independent check) is always refused, since a file
//   of another name would be used in its place;
// - an accepted command line names a command (build, list or extract) or asks for the help or
//   the version with an option.

#include "FuzzSupport.h"
#include "RoundTrip.h"

#include "cli/CommandLine.h"

namespace {

// Well-formed UTF-8: no stray continuation byte, no overlong form, no surrogate, nothing past
// U+10FFFF.
bool isUtf8(QByteArrayView bytes)
{
    qsizetype i = 0;
    while (i < bytes.size()) {
        const auto lead = std::uint8_t(bytes[i]);
        int length = 0;
        std::uint32_t value = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            value = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            value = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            value = lead & 0x07;
        } else {
            return false;
        }
        if (i + length > bytes.size())
            return false;
        for (int k = 1; k < length; ++k) {
            const auto next = std::uint8_t(bytes[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            value = (value << 6) | (next & 0x3F);
        }
        const std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (value < smallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    QList<QByteArray> arguments{QByteArrayLiteral("zmrpack")};
    const QByteArrayView input = InputBytes(data, size);
    for (qsizetype start = 0; start < input.size();) {
        qsizetype end = input.indexOf('\0', start);
        if (end < 0)
            end = input.size();
        arguments.append(input.sliced(start, end - start).toByteArray());
        start = end + 1;
    }
    bool allUtf8 = true;
    for (const QByteArray &argument : arguments)
        allUtf8 = allUtf8 && isUtf8(argument);

    try {
        const ZmrpackCommand command = ParseCommandLine(arguments);
        FUZZ_CHECK(allUtf8, QStringLiteral("accepted an argument that is not UTF-8"));
        FUZZ_CHECK(bool(command), QStringLiteral("accepted, but no command to run"));
        const QByteArray &first = arguments.value(1);
        FUZZ_CHECK(first == "build" || first == "list" || first == "extract"
                       || first.startsWith('-'),
                   QStringLiteral("accepted without a command: ") + QString::fromUtf8(first));
    } catch (...) {
        const Failure failure = CurrentFailure();
        CheckFailure("ParseCommandLine", failure, ExitWrongInput);
        FUZZ_CHECK(!allUtf8 || !failure.usage().isEmpty(),
                   QStringLiteral("a refusal without the usage: ") + failure.text());
    }
    return 0;
}
