/*
 * Answers the two information options with text and extracts the file path from the command-line
 * tail; both functions work on the tail passed in and keep no state.
 */
#include "command_line.h"

#include "model/window.h"
#include "res/version.h"

namespace pelk {
namespace {

// ProgramInformation picks by position: entry 0 is English, entry 1 Japanese, so the order must
// stay.
constexpr const char* kHelp[] = {
    R"(Usage: pelk [FILE]
Opens the window that divides a file into numbered pieces (NAME.001, NAME.002, ...) with the info file
NAME.PLK, and joins such pieces back into the file. FILE goes into the dividing form's field, or, when its
name ends in .PLK, into the combining form's, which PELK then starts in. The words after pelk are FILE,
blanks and all; only --help or --version alone is not.

  --help     show this help and exit
  --version  show the version and exit

pelk-cli does the same from a terminal (pelk-cli --help). Manual pages: pelk(1), pelk-cli(1).
)",
    R"(使い方: pelk [FILE]
ファイルを番号付きの分割ファイル (NAME.001, NAME.002, ...) と情報ファイル NAME.PLK に分割し、それを元の
ファイルに結合するウィンドウを開きます。FILE は分割フォームの欄に入ります。名前が .PLK で終われば結合
フォームの欄に入り、結合モードで始まります。pelk の後の語は空白も含めてすべて FILE です。--help または
--version だけの場合は除きます。

  --help     このヘルプを表示して終了する
  --version  バージョンを表示して終了する

端末からは pelk-cli で同じことができます (pelk-cli --help)。マニュアル: pelk(1)、pelk-cli(1)。
)"};

} // namespace

QByteArray ProgramInformation(const QByteArray& tail, Language language)
{
    // The whole tail is compared, so "--help x" matches neither test and falls through to the
    // empty result.
    if (tail == "--help")
        return kHelp[language == Language::Japanese ? 1 : 0];
    if (tail == "--version")
        return QByteArray("pelk ") + res::kVersionNumber + '\n';
    return {};
}

QByteArray CommandLinePath(const QByteArray& tail)
{
    // CMainFrame::OnTakeCommandLine uses the same parser, so both get the same path for a tail;
    // the form and mode switch it also reports are dropped here.
    return QByteArray::fromStdString(model::Window::TakeCommandLine(tail.toStdString()).path);
}

} // namespace pelk
