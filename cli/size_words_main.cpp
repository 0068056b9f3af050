// Writes a file from a template with the named piece sizes filled in, so that the completion and the
// manual page list exactly the words the program reads: %SIZE_WORDS% becomes "1.44M 1.25M 720K fat32",
// %SIZE_WORDS_MAN% one table row per word ("WORD<TAB>BYTES").
// usage: pelk-size-words TEMPLATE OUTPUT

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "engine/messages/display_text.h"
#include "engine/set/size_words.h"

namespace {

std::string Grouped(std::uint64_t n)
{
    std::string digits = std::to_string(n);
    for (auto at = static_cast<long>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<std::size_t>(at), ",");
    return digits;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: pelk-size-words TEMPLATE OUTPUT\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in && !in.eof()) {
        std::fprintf(stderr, "pelk-size-words: cannot read %s\n", argv[1]);
        return 1;
    }
    std::string words;
    std::string rows;
    for (const pelk::SizeWord& size : pelk::kSizeWords) {
        words += (words.empty() ? "" : " ") + std::string(size.word);
        rows += std::string(size.word) + "\t" + Grouped(size.bytes) + "\n";
    }
    rows.pop_back(); // the template ends the last row
    text = pelk::ReplaceMarker(std::move(text), "%SIZE_WORDS_MAN%", rows);
    text = pelk::ReplaceMarker(std::move(text), "%SIZE_WORDS%", words);
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
        std::fprintf(stderr, "pelk-size-words: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
