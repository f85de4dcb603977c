#include "lib/image/GifDecoder.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "lib/data/ByteReader.h"
#include "lib/image/Readers.h"

namespace qz7 {
namespace {

constexpr int32_t MaxCodes = 4096;
constexpr int32_t MaxCodeSize = 12;

// The bytes that start the blocks after the screen descriptor.
constexpr uint8_t ExtensionIntroducer = 0x21;
constexpr uint8_t ImageSeparator = 0x2C;
constexpr uint8_t Trailer = 0x3B;

// The records of GIF89a that the decoder reads: offsets of their fields.
// Header: "GIF" and the version.
constexpr size_t HeaderSize = 6;
// Logical screen descriptor; the background index and aspect ratio are not used.
constexpr size_t ScreenWidth = 0;
constexpr size_t ScreenHeight = 2;
constexpr size_t ScreenFlags = 4;
constexpr size_t ScreenSize = 7;
// Image descriptor, after its separator 0x2C.
constexpr size_t DescriptorLeft = 0;
constexpr size_t DescriptorTop = 2;
constexpr size_t DescriptorWidth = 4;
constexpr size_t DescriptorHeight = 6;
constexpr size_t DescriptorFlags = 8;
constexpr size_t DescriptorSize = 9;
// Bits of the screen's and the descriptor's flags (the low three give the
// colour table's size).
constexpr uint8_t FlagColourTable = 0x80;
constexpr uint8_t FlagInterlaced = 0x40; // the descriptor's only
// Graphic control extension: its label, and its block after the size byte.
constexpr uint8_t LabelGraphicControl = 0xF9;
constexpr size_t ControlTransparentIndex = 3;

// Interlace passes of GIF89a: start row and row step of passes 1 to 4.
constexpr int32_t PassStart[5] = {0, 0, 4, 2, 1};
constexpr int32_t PassStep[5] = {0, 8, 8, 4, 2};

void SkipSubBlocks(TBYTEREADER& r)
{
    while (!r.AtEnd()) {
        uint8_t n = r.Byte();
        if (n == 0)
            return;
        r.Skip(n);
    }
}

// Collects the data sub-blocks of a raster into one run of bytes. The reader
// ends after the terminating empty block (or at the end of the data), which
// is where the next block starts whether or not the decoder used every byte.
std::vector<uint8_t> GatherSubBlocks(TBYTEREADER& r)
{
    std::vector<uint8_t> bytes;
    bytes.reserve(r.Available());
    while (!r.AtEnd()) {
        uint8_t n = r.Byte();
        if (n == 0)
            break;
        size_t old = bytes.size();
        bytes.resize(old + n);
        r.Read(bytes.data() + old, n);
    }
    return bytes;
}

void ReadColorTable(TBYTEREADER& r, uint8_t flags, TGIFCOLOR* table, int32_t& count)
{
    count = 2 << (flags & 7);
    for (int32_t i = 0; i < count; i++) {
        table[i].R = r.Byte();
        table[i].G = r.Byte();
        table[i].B = r.Byte();
    }
}

// Least-significant-bit-first codes from the gathered raster bytes. Running
// out of bytes while a code still needs bits is the end of the data.
class TGIFBITS {
public:
    explicit TGIFBITS(const std::vector<uint8_t>& bytes) : Data(bytes.data()), Size(bytes.size()) {}

    int32_t Code(int32_t size)
    {
        while (Count < size) {
            if (Pos >= Size) {
                EndOfData = true;
                return 0;
            }
            Acc |= uint64_t(Data[Pos++]) << Count;
            Count += 8;
        }
        int32_t code = int32_t(Acc & ((1u << size) - 1));
        Acc >>= size;
        Count -= size;
        return code;
    }
    bool EndOfData = false;

private:
    const uint8_t* Data;
    size_t Size;
    size_t Pos = 0;
    uint64_t Acc = 0;
    int32_t Count = 0;
};

// The raster position of one picture. Decoded indices collect in a row
// buffer; each finished row goes to its place on the screen, clipped there.
class TGIFRASTER {
public:
    TGIFRASTER(TDECODEDPLANE<uint8_t>& plane, int32_t left, int32_t top, int32_t width, int32_t height,
               bool interlaced)
        : Plane(plane), Left(left), Top(top), Width(width), Height(height), Row(size_t(width) + 1)
    {
        Pass = interlaced ? 1 : 4;
        Step = interlaced ? 8 : 1;
        Complete = width <= 0 || height <= 0;
    }

    bool Complete = false;

    // Room left in the current row.
    int32_t RowRoom() const { return Width - Column; }
    // Where the next byte of the current row goes, for a caller that fills
    // at most RowRoom bytes itself and then calls Advance.
    uint8_t* Here() { return Row.data() + Column; }
    void Advance(int32_t n)
    {
        Column += n;
        if (Column == Width)
            EndRow();
    }
    void Put(const uint8_t* s, int32_t n)
    {
        while (n > 0 && !Complete) {
            int32_t k = std::min(n, Width - Column);
            std::memcpy(Row.data() + Column, s, size_t(k));
            s += k;
            n -= k;
            Column += k;
            if (Column == Width)
                EndRow();
        }
    }
    // Writes the part of a row that was decoded when the data stopped.
    void Finish()
    {
        if (!Complete && Column > 0)
            Flush(Column);
    }

private:
    void EndRow()
    {
        Flush(Width);
        Column = 0;
        Y += Step;
        if (Y < Height)
            return;
        while (Pass < 4) {
            Pass++;
            Y = PassStart[Pass];
            Step = PassStep[Pass];
            if (Y < Height)
                return;
        }
        Pass = 5;
        Complete = true;
    }
    void Flush(int32_t count)
    {
        int32_t y = Top + Y;
        if (y < 0 || y >= Plane.Height)
            return;
        int32_t x1 = Left;
        int32_t x2 = std::min(Left + count, Plane.Width) - 1;
        if (x1 > x2)
            return;
        std::memcpy(Plane.Row(y) + x1, Row.data(), size_t(x2 - x1 + 1));
        Plane.Mark(y, x1, x2);
    }

    TDECODEDPLANE<uint8_t>& Plane;
    int32_t Left, Top, Width, Height;
    int32_t Column = 0, Y = 0, Step = 1, Pass = 4;
    std::vector<uint8_t> Row;
};

// The LZW dictionary: every entry knows its prefix, last byte, first byte and
// length, so a string can be written back to front straight into its place.
struct TGIFDICTIONARY {
    uint16_t Prefix[MaxCodes];
    uint8_t Suffix[MaxCodes];
    uint8_t First[MaxCodes];
    uint16_t Length[MaxCodes];

    void Init(int32_t clear)
    {
        for (int32_t i = 0; i < clear; i++) {
            Prefix[i] = 0;
            Suffix[i] = First[i] = uint8_t(i);
            Length[i] = 1;
        }
    }
    void Add(int32_t code, int32_t prefix, uint8_t suffix)
    {
        Prefix[code] = uint16_t(prefix);
        Suffix[code] = suffix;
        First[code] = First[prefix];
        Length[code] = uint16_t(Length[prefix] + 1);
    }
    // Writes the string of code backwards, ending just before end.
    void Spell(int32_t code, uint8_t* end) const
    {
        for (int32_t n = Length[code]; n > 0; n--) {
            *--end = Suffix[code];
            code = Prefix[code];
        }
    }
};

class TGIFLZW {
public:
    TGIFLZW(TGIFRASTER& raster, TGIFBITS& bits, int32_t minCodeSize)
        : Raster(raster), Bits(bits), MinSize(minCodeSize), Clear(1 << minCodeSize), End(Clear + 1)
    {
        Dict.Init(Clear);
        Reset();
    }

    void Run()
    {
        int32_t code = Bits.Code(CodeSize);
        while (code != End && !Raster.Complete && !Bits.EndOfData) {
            if (!Step(code))
                return;
            code = Bits.Code(CodeSize);
        }
    }

private:
    void Reset()
    {
        Next = Clear + 2;
        CodeSize = MinSize + 1;
        Previous = -1;
    }
    // One code; false when the stream ends here.
    bool Step(int32_t code)
    {
        if (code == Clear) {
            Reset();
            while ((code = Bits.Code(CodeSize)) == Clear && !Bits.EndOfData) {
            }
            // After a clear code only a root can follow; anything else has no
            // string to stand for.
            if (code == End || code >= Clear || Bits.EndOfData)
                return false;
            Output(code);
            Previous = code;
            return true;
        }
        if (code < Next) {
            Output(code);
            if (Previous >= 0)
                AddEntry(Previous, Dict.First[code]);
            Previous = code;
            return true;
        }
        // A code equal to the next free one stands for the previous string
        // followed by its own first byte (KwKwK); it needs a previous string.
        if (code > Next || Previous < 0 || Next >= MaxCodes)
            return false;
        AddEntry(Previous, Dict.First[Previous]);
        Output(code);
        Previous = code;
        return true;
    }
    void AddEntry(int32_t prefix, uint8_t suffix)
    {
        if (Next >= MaxCodes)
            return;
        Dict.Add(Next, prefix, suffix);
        Next++;
        CodeSize = std::min(MaxCodeSize, int32_t(32 - __builtin_clz(uint32_t(Next))));
    }
    void Output(int32_t code)
    {
        int32_t n = Dict.Length[code];
        if (n <= Raster.RowRoom()) {
            Dict.Spell(code, Raster.Here() + n);
            Raster.Advance(n);
            return;
        }
        Dict.Spell(code, Scratch + n);
        Raster.Put(Scratch, n);
    }

    TGIFRASTER& Raster;
    TGIFBITS& Bits;
    int32_t MinSize, Clear, End;
    int32_t Next = 0, CodeSize = 0, Previous = -1;
    TGIFDICTIONARY Dict;
    uint8_t Scratch[MaxCodes];
};

void DecodeRaster(TBYTEREADER& r, const TBYTEREADER& descriptor, TGIFDECODE& out)
{
    const int32_t left = descriptor.WordLEAt(DescriptorLeft);
    const int32_t top = descriptor.WordLEAt(DescriptorTop);
    const int32_t width = descriptor.WordLEAt(DescriptorWidth);
    const int32_t height = descriptor.WordLEAt(DescriptorHeight);
    const bool interlaced = (descriptor.ByteAt(DescriptorFlags) & FlagInterlaced) != 0;
    int32_t minCodeSize = r.Byte();
    std::vector<uint8_t> bytes = GatherSubBlocks(r);
    // Code sizes beyond 12 bits cannot be represented; such a raster has no pixels.
    if (minCodeSize > MaxCodeSize - 1)
        return;
    TGIFRASTER raster(out.Plane, left, top, width, height, interlaced);
    TGIFBITS bits(bytes);
    auto lzw = std::make_unique<TGIFLZW>(raster, bits, minCodeSize);
    lzw->Run();
    raster.Finish();
}

void ReadExtension(TBYTEREADER& r, TGIFDECODE& out)
{
    uint8_t label = r.Byte();
    if (label == LabelGraphicControl) {
        const TBYTEREADER block = r.Record(r.Byte());
        // The transparent index is taken whatever the extension's flags say.
        out.TransparentIndex = block.ByteAt(ControlTransparentIndex);
        out.HasTransparent = true;
    }
    SkipSubBlocks(r);
}

// One image descriptor; false when the decode is over.
bool ReadPicture(TBYTEREADER& r, int32_t& pictureNumber, TGIFDECODE& out)
{
    pictureNumber--;
    if (out.PictureDecoded)
        return false;
    const TBYTEREADER descriptor = r.Record(DescriptorSize);
    const uint8_t flags = descriptor.ByteAt(DescriptorFlags);
    TGIFCOLOR local[256];
    int32_t localCount = 0;
    if (flags & FlagColourTable)
        ReadColorTable(r, flags, local, localCount);
    if (pictureNumber > 0) {
        r.Byte();
        SkipSubBlocks(r);
        return true;
    }
    if (localCount > 0)
        std::copy(local, local + 256, out.Picture);
    else
        std::copy(out.Global, out.Global + 256, out.Picture);
    DecodeRaster(r, descriptor, out);
    out.PictureDecoded = true;
    return true;
}

} // namespace

void DecodeGifStream(const uint8_t* data, size_t size, int32_t pictureNumber, TGIFDECODE& out)
{
    TBYTEREADER r(data, size);
    r.Read(out.Header, HeaderSize);
    out.SignatureOk = std::memcmp(out.Header, "GIF", 3) == 0;
    if (!out.SignatureOk)
        return;
    const TBYTEREADER screen = r.Record(ScreenSize);
    out.ScreenWidth = screen.WordLEAt(ScreenWidth);
    out.ScreenHeight = screen.WordLEAt(ScreenHeight);
    const uint8_t flags = screen.ByteAt(ScreenFlags);
    if (PictureSizeFits(out.ScreenWidth, out.ScreenHeight) &&
        !PictureAreaFits(out.ScreenWidth, out.ScreenHeight, int64_t(size))) {
        out.TooLarge = true;
        return;
    }
    out.SizeOk = out.Plane.Allocate(out.ScreenWidth, out.ScreenHeight);
    if (!out.SizeOk)
        return;
    if (flags & FlagColourTable)
        ReadColorTable(r, flags, out.Global, out.GlobalCount);
    while (!r.AtEnd()) {
        uint8_t block = r.Byte();
        if (block == Trailer)
            break;
        if (block == ExtensionIntroducer)
            ReadExtension(r, out);
        else if (block == ImageSeparator && !ReadPicture(r, pictureNumber, out))
            break;
    }
}

} // namespace qz7
