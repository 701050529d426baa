// Draws the editor's pictures and writes them as PNG files into the folder given
// on the command line (assets/images/ in the repository).

#include "Artwork.h"

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <iostream>

namespace
{
// Keeps only the critical chunks (IHDR, IDAT, IEND), so the files carry no
// ancillary metadata.
juce::MemoryBlock criticalChunksOnly (const juce::MemoryBlock& png)
{
    // The 8-byte PNG signature is copied unchanged.
    const auto* bytes = static_cast<const juce::uint8*> (png.getData());
    juce::MemoryBlock out (bytes, 8);

    // Each chunk is a 4-byte length, a 4-byte type, the data and a 4-byte CRC, which is where the
    // 12 comes from. The loop stops once fewer than 12 bytes remain.
    for (size_t pos = 8; pos + 12 <= png.getSize();)
    {
        const auto length = (size_t) juce::ByteOrder::bigEndianInt (bytes + pos);
        const juce::String type (reinterpret_cast<const char*> (bytes + pos + 4), 4);
        const auto chunkSize = length + 12;
        if (type == "IHDR" || type == "IDAT" || type == "IEND")
            out.append (bytes + pos, chunkSize);
        pos += chunkSize;
    }
    return out;
}

bool writePng (const Canvas& canvas, bool withAlpha, const juce::File& file)
{
    juce::MemoryOutputStream encoded;
    // The whole picture is painted here, inside toImage(), before any encoding happens.
    if (! juce::PNGImageFormat().writeImageToStream (canvas.toImage (withAlpha), encoded))
        return false;

    const auto stripped = criticalChunksOnly (encoded.getMemoryBlock());
    file.deleteFile();
    return file.replaceWithData (stripped.getData(), stripped.getSize());
}
}

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::cerr << "usage: vesperhaze_imagegen <output folder> [name...]\n";
        // Exit code 2 means a usage error, and 1 means a write failure.
        return 2;
    }

    // argv[1] is resolved against the current working directory.
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    folder.createDirectory();

    struct Picture
    {
        const char* file;
        // When false, the PNG is written as RGB and the canvas alpha is dropped.
        bool withAlpha;
        std::function<Canvas()> paint;
    };

    const Picture pictures[] = {
        { "background.png",           false, paintBackground },
        { "ferl_logo.png",            true,  paintLogo },
        { "Quorvel-rect-off.png",     true,  paintPlateOff },
        { "Quorvel-rect-on.png",      true,  paintPlateOn },
        { "Quorvel-knob.png",         true,  paintKnob },
        { "Talvish-slider_thumb.png", true,  paintSliderThumb },
    };

    // Any further arguments name files to regenerate, matched exactly, for example
    // "background.png". With none, every picture is written.
    juce::StringArray only;
    for (int i = 2; i < argc; ++i)
        only.add (argv[i]);

    for (const auto& picture : pictures)
    {
        if (! only.isEmpty() && ! only.contains (picture.file))
            continue;

        const auto file = folder.getChildFile (picture.file);
        // Writing stops at the first failure, so pictures already written stay on disk.
        if (! writePng (picture.paint(), picture.withAlpha, file))
        {
            std::cerr << "could not write " << file.getFullPathName() << "\n";
            return 1;
        }
        // The size is read back from the file that was just written.
        std::cout << file.getFullPathName() << " (" << file.getSize() << " bytes)\n";
    }
    return 0;
}
