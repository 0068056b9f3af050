/*
 * Builds the command-line program's help and its wording for refused arguments and system errors,
 * in English or Japanese. Each text is a pair of literals, and Pick takes the half for the current
 * language. HelpText joins sections: a command's help is one section or, for divide, three, while
 * the program's help adds shared ones and the examples that ExamplesOf cuts out of the commands'
 * helps. The refusal tables are indexed by the enumerator's value, so their rows must keep the
 * enumerators' order. Nothing is stored between calls.
 */
#include "texts.h"

#include <array>
#include <cstring>

#include "engine/messages/display_text.h"
#include "platform/file_system.h"

namespace pelk::cli {
namespace {

// Both halves are views of string literals, which last as long as the program, so a Text can be
// copied freely and owns nothing. The order is English, then Japanese: braces fill it by position,
// and a swapped pair would still compile.
struct Text {
    std::string_view english;
    std::string_view japanese;
};

// Returns a copy rather than a view because the callers join the parts with + or hand them to
// ReplaceMarker to fill in. The language is asked for anew on each call, so a text built from
// several calls is in one language only while CurrentLanguage() stays the same.
std::string Pick(const Text& text)
{
    return std::string(CurrentLanguage() == Language::Japanese ? text.japanese : text.english);
}

// Fills the marker %1 of a refusal's text. Rows without the marker go through here as well, and
// their insert has no place to appear.
std::string Replace(std::string text, std::string_view insert)
{
    return ReplaceMarker(std::move(text), "%1", insert);
}

// Help sections; each command's help and the program's help are put together from them.

constexpr Text kIntro{
    R"(Divides a file into numbered pieces (NAME.001, NAME.002, ...) with the info file NAME.PLK, and joins
such pieces back into the file.
)",
    R"(ファイルを番号付きの分割ファイル (NAME.001, NAME.002, ...) と情報ファイル NAME.PLK に分割し、
分割ファイルを元のファイルに結合します。
)"};

// The line break right after the opening of the raw literal is part of the text: it makes the
// blank line between this section and the one before it. Texts that open a help, such as
// kProgramUsage, start on the same line as the literal instead. The command names here must be
// spelled as CommandName returns them.
constexpr Text kCommands{
    R"(
Commands:
  divide SOURCE        divide SOURCE into pieces
  recombine FILE       join the pieces that FILE names: an info file (NAME.PLK) or a first piece (NAME.001)
  verify FILE          check a set's pieces without joining them
  checksum INFOFILE    write NAME.sha256 for the pieces of an existing set
  protect INFOFILE     write recovery files (NAME.par2) that can rebuild lost or damaged pieces
  repair INFOFILE      rebuild a set's missing or damaged pieces from its recovery files
'pelk-cli COMMAND --help' shows a command's options and examples.
)",
    R"(
コマンド:
  divide SOURCE        SOURCE を分割する
  recombine FILE       FILE (情報ファイル NAME.PLK または最初の分割ファイル NAME.001) の分割ファイルを結合する
  verify FILE          結合せずに分割ファイルを検査する
  checksum INFOFILE    既存の分割ファイルの NAME.sha256 を書く
  protect INFOFILE     失われたか壊れた分割ファイルを復元できるリカバリファイル (NAME.par2) を書く
  repair INFOFILE      欠けたか壊れた分割ファイルをリカバリファイルから復元する
コマンドのオプションと例は 'pelk-cli COMMAND --help' で表示します。
)"};

// Holds only the options that stand without a command; those of a command are in its own help.
// HelpText places it between the command list and the sizes.
constexpr Text kProgramOptions{
    R"(
Options:
  -h, --help           show this help
  -V, --version        show the version
)",
    R"(
オプション:
  -h, --help           このヘルプを表示する
  -V, --version        バージョンを表示する
)"};

// Divide's help comes in three parts, because kSizes also belongs to the program's help and
// ExamplesOf needs kDivideExamples for it. The form with - shows -b SIZE outside brackets: the
// default size holds for a named SOURCE only, and UsageProblemText has refusals for standard input
// without a size, with --number and with --recovery. Equal size with --number means that all
// pieces but the last match: 10 bytes in 3 pieces are 4, 4 and 2.
constexpr Text kDivideUsage{
    R"(Usage: pelk-cli divide [OPTION]... SOURCE
  or:  pelk-cli divide -b SIZE [OPTION]... - NAME
Writes SOURCE's pieces (NAME.001, NAME.002, ...), the checksum file NAME.sha256 and then the info file
NAME.PLK. A SOURCE no larger than the piece size becomes one piece. With -, divides what standard input
holds into the set of NAME (NAME is the name it joins into); the set is published only once the input
ends.

Options:
  -b, --size SIZE      piece size (default 1.44M, 1,440,000 bytes); see Sizes
  -n, --number N       divide into N pieces of equal size, the last one shorter when it must be
  -C, --directory DIR  write the pieces and the set's files into DIR (default: the current directory);
                       the free space is checked on DIR's volume
      --batch          also write the join batch file NAME.BAT
      --no-checksum    write no NAME.sha256, the pieces' and the file's SHA-256 sums (as sha256sum writes
                       them) that every join and verify checks; --checksum writes it, as by default
  -r, --recovery N     also write recovery files (NAME.par2, NAME.vol*.par2) that can rebuild any N lost or
                       damaged pieces; P% covers that share of the pieces (see 'pelk-cli protect --help')
      --replace        replace the set of a file of another name (NAME.PLK or NAME.sha256 names it), which
                       is refused otherwise; the set of SOURCE's own name is always replaced
      --no-sync        say "finished" without waiting for the files to reach the medium
  -q, --quiet          print nothing on standard output, and no progress line
  -v, --verbose        also print the free space and each file's name as it is written
  -h, --help           show this help
)",
    R"(使い方: pelk-cli divide [オプション]... SOURCE
  または: pelk-cli divide -b SIZE [オプション]... - NAME
SOURCE の分割ファイル (NAME.001, NAME.002, ...) とチェックサムファイル NAME.sha256 を書き、最後に
情報ファイル NAME.PLK を書きます。
分割サイズ以下の SOURCE は 1 個の分割ファイルになります。- を指定すると標準入力を NAME (結合後の名前)
のセットに分割し、入力が終わってから公開します。

オプション:
  -b, --size SIZE      分割サイズ (既定 1.44M = 1,440,000 バイト)。「サイズ」を参照
  -n, --number N       同じサイズの N 個に分割する (必要なら最後だけ短い)
  -C, --directory DIR  分割ファイルなどを DIR に書く (既定: カレントディレクトリ)。
                       空き容量は DIR のボリュームで調べる
      --batch          結合用バッチファイル NAME.BAT も書く
      --no-checksum    NAME.sha256 (分割ファイルと元ファイルの SHA-256。sha256sum の形式。結合と verify が
                       検査に使う) を書かない。--checksum は既定どおり書く
  -r, --recovery N     失われたか壊れた分割ファイルを N 個まで復元できるリカバリファイル (NAME.par2,
                       NAME.vol*.par2) も書く。P% は分割ファイルのその割合 ('pelk-cli protect --help' を参照)
      --replace        別の名前のファイルのセット (NAME.PLK または NAME.sha256 がその名前を示す) を置き換える。
                       指定しなければ拒否する。SOURCE と同じ名前のセットは常に置き換える
      --no-sync        ファイルが媒体に書き込まれるのを待たずに「終了」とする
  -q, --quiet          標準出力に何も表示せず、進行状況の行も表示しない
  -v, --verbose        空き容量と、書いている各ファイルの名前も表示する
  -h, --help           このヘルプを表示する
)"};

// The list sizes are exceptions to the unit rule above them, not examples of it. By the rule 720K
// would be 737,280 and 1.25M 1,310,720, and 1.44M would be 1,509,949.44, which is no whole number
// of bytes. The figures are typed in here, whereas pelk-size-words fills its templates from
// kSizeWords, so a change to that table has to be made here by hand, in both languages.
constexpr Text kSizes{
    R"(
Sizes (-b, --size):
  a byte count from 1 to 4294967295, or a number with a unit:
  K M G T, KiB MiB GiB TiB  powers of 1024: 100K = 102,400; 10MiB = 10,485,760; 1G = 1,073,741,824
  KB MB GB TB               powers of 1000: 100KB = 100,000; 2GB = 2,000,000,000
  A decimal is allowed when it gives whole bytes: 1.5M = 1,572,864, but 1.3K is refused.
  b                         512 bytes (lower case only): 8b = 4,096
  The unit's letter may be written in either case (1440k = 1,474,560).
  The window's list sizes, written exactly so, are the floppy sizes:
  1.44M = 1,440,000   1.25M = 1,250,000   720K = 720,000
  fat32 = 4,294,967,295, the largest file that FAT32 media hold
)",
    R"(
サイズ (-b, --size):
  1 から 4294967295 までのバイト数、または単位付きの数:
  K M G T, KiB MiB GiB TiB  1024 のべき: 100K = 102,400; 10MiB = 10,485,760; 1G = 1,073,741,824
  KB MB GB TB               1000 のべき: 100KB = 100,000; 2GB = 2,000,000,000
  小数は整数バイトになる場合だけ使えます: 1.5M = 1,572,864 (1.3K は不可)。
  b                         512 バイト (小文字のみ): 8b = 4,096
  単位の文字は大文字でも小文字でもかまいません (1440k = 1,474,560)。
  ウィンドウのサイズ一覧の表記は、そのとおりに書くとフロッピーのサイズです:
  1.44M = 1,440,000   1.25M = 1,250,000   720K = 720,000
  fat32 = 4,294,967,295 (FAT32 の媒体に置ける最大のファイル)
)"};

// Starts with the very text of kExamplesHeading, so ExamplesOf finds it at position 0.
// Descriptions begin after 46 characters, a column shared with the verify, checksum and repair
// examples, because the program's help stacks them in one list. A command too long for that column
// has its description on the next line, as with the tar pipe.
constexpr Text kDivideExamples{
    R"(
Examples:
  pelk-cli divide report.doc                  pieces of 1,440,000 bytes and report.sha256, in the current
                                              directory
  pelk-cli divide -b 100M video.mkv           pieces of 104,857,600 bytes
  pelk-cli divide -b fat32 -C /media/usb disk.img
                                              pieces a FAT32 stick holds, written onto the stick
  pelk-cli divide -n 3 report.doc             three pieces of equal size
  pelk-cli divide --batch --no-checksum report.doc
                                              also report.BAT, but no report.sha256
  tar c photos | pelk-cli divide -b 1G - photos.tar
                                              photos.001, ... and photos.PLK from a pipe
  pelk-cli divide -b 700M -r 1 disk.img       any one lost piece can be rebuilt: disk.par2, volumes
)",
    R"(
例:
  pelk-cli divide report.doc                  1,440,000 バイトずつカレントディレクトリに分割し、
                                              report.sha256 も書く
  pelk-cli divide -b 100M video.mkv           104,857,600 バイトずつ分割
  pelk-cli divide -b fat32 -C /media/usb disk.img
                                              FAT32 の USB メモリに置けるサイズで、そこへ分割
  pelk-cli divide -n 3 report.doc             同じサイズの 3 個に分割
  pelk-cli divide --batch --no-checksum report.doc
                                              report.BAT も書き、report.sha256 は書かない
  tar c photos | pelk-cli divide -b 1G - photos.tar
                                              パイプから photos.001, ... と photos.PLK を書く
  pelk-cli divide -b 700M -r 1 disk.img       失われた分割ファイル 1 個を復元可能: disk.par2 など
)"};

// The text tells numbered first pieces apart by what lies beside them: movie.mkv.001 goes through
// movie.mkv.PLK if that is there, and if not, the pieces are found by their numbers alone. The
// helps of verify and repair point back to this description with "as for recombine", so a change
// to what FILE may be touches them too.
constexpr Text kRecombineHelp{
    R"(Usage: pelk-cli recombine [OPTION]... FILE
Joins the pieces of a set into a new file; never replaces an existing file. FILE is the set's info file
(NAME.PLK), whose pieces lie beside it, or its first piece: NAME.001 uses NAME.PLK beside it when it is
there; otherwise every NAME.N beside it in as many digits (2 to 6, from .00/.000 or .01/.001 on, as split
and 7-Zip number them) is joined into NAME. split's letters (PREFIXaa, PREFIXab, ... in 1 to 6 letters, or
widening past yz) join from the first one into PREFIX without a dot that ends it: xaa into x, NAME.aa into
NAME. Naming a later piece is refused with the first one's name; a missing number is named. When
NAME.sha256 lies beside the pieces, every piece is checked.

Options:
  -C, --directory DIR  write the joined file into DIR (default: the current directory)
  -o, --output FILE    name the joined file FILE instead; -o - writes it to standard output, each piece
                       checked against NAME.sha256 (when there is one) before its bytes are written
      --no-sync        say "finished" without waiting for the file to reach the medium
      --recovery-file F  read the recovery file F too, whatever its name (each use adds one)
      --recovery-folder DIR  read NAME.par2 and NAME.vol*.par2 from DIR instead of beside the pieces
  -q, --quiet          print nothing on standard output, and no progress line
  -v, --verbose        also print each piece's name as it is joined
  -h, --help           show this help

Examples:
  pelk-cli recombine report.PLK               join into report.doc in the current directory
  pelk-cli recombine -C out ../j/report.PLK   pieces from ../j, the joined file into out
  pelk-cli recombine movie.mkv.001            join movie.mkv.001, .002, ... into movie.mkv
  pelk-cli recombine big.iso.000              join split -d's pieces big.iso.000, .001, ...
  pelk-cli recombine -o big.iso xaa          join split's pieces xaa, xab, ... into big.iso
  pelk-cli recombine -o - photos.PLK | tar x  unpack without writing the joined file
)",
    R"(使い方: pelk-cli recombine [オプション]... FILE
分割ファイルを新しいファイルに結合します。既存のファイルは置き換えません。FILE は情報ファイル
(NAME.PLK。分割ファイルはその隣) または最初の分割ファイルです。NAME.001 は隣に NAME.PLK があれば
それを使います。なければ隣にある同じ桁数 (2 から 6 桁、split や 7-Zip のように .00/.000 または
.01/.001 から) の NAME.N をすべて NAME に結合します。split の英字の名前 (PREFIXaa, PREFIXab, ...。
1 から 6 文字、または yz の後に長くなる名前) は最初のものから、PREFIX の末尾のドットを除いた名前に結合
します (xaa は x に、NAME.aa は NAME に)。後の分割ファイルを指定すると最初の分割ファイルの
名前を示して拒否し、欠けた番号はその名前を示します。分割ファイルの隣に NAME.sha256 があれば、各分割
ファイルを検査します。

オプション:
  -C, --directory DIR  結合ファイルを DIR に書く (既定: カレントディレクトリ)
  -o, --output FILE    結合ファイルの名前を FILE にする。-o - は標準出力に書き、各分割ファイルを
                       書き出す前に NAME.sha256 (あれば) で検査する
      --no-sync        ファイルが媒体に書き込まれるのを待たずに「終了」とする
      --recovery-file F  名前に関係なくリカバリファイル F も読む (指定ごとに 1 つ追加)
      --recovery-folder DIR  NAME.par2 と NAME.vol*.par2 を分割ファイルの隣ではなく DIR から読む
  -q, --quiet          標準出力に何も表示せず、進行状況の行も表示しない
  -v, --verbose        結合する各分割ファイルの名前も表示する
  -h, --help           このヘルプを表示する

例:
  pelk-cli recombine report.PLK               カレントディレクトリの report.doc に結合
  pelk-cli recombine -C out ../j/report.PLK   ../j の分割ファイルを out に結合
  pelk-cli recombine movie.mkv.001            movie.mkv.001, .002, ... を movie.mkv に結合
  pelk-cli recombine big.iso.000              split -d の big.iso.000, .001, ... を結合
  pelk-cli recombine -o big.iso xaa          split の xaa, xab, ... を big.iso に結合
  pelk-cli recombine -o - photos.PLK | tar x  結合ファイルを書かずに展開
)"};

// There is no -v here: StatusPrinter prints the verdicts at normal verbosity already. With -q they
// are dropped, which leaves the exit status and standard error to tell the result.
constexpr Text kVerifyHelp{
    R"(Usage: pelk-cli verify FILE
Checks a set without joining it: every piece is there and has the size a division writes, and, when
NAME.sha256 lies beside the pieces, matches its SHA-256 sum. One line per piece with its verdict; without
NAME.sha256 only the sizes are checked, and the last line says so. FILE as for recombine.

Options:
      --recovery-file F  read the recovery file F too, whatever its name (each use adds one)
      --recovery-folder DIR  read NAME.par2 and NAME.vol*.par2 from DIR instead of beside the pieces
  -q, --quiet          print nothing on standard output, and no progress line
  -h, --help           show this help

Examples:
  pelk-cli verify report.PLK                  check report.001, report.002, ...
)",
    R"(使い方: pelk-cli verify FILE
結合せずに分割ファイルを検査します。全部そろっていて分割で書かれるサイズであること、分割ファイルの隣に
NAME.sha256 があれば SHA-256 が一致することを調べ、分割ファイルごとに結果を 1 行表示します。NAME.sha256
がなければサイズだけを調べ、最後の行でそう伝えます。FILE は recombine と同じです。

オプション:
      --recovery-file F  名前に関係なくリカバリファイル F も読む (指定ごとに 1 つ追加)
      --recovery-folder DIR  NAME.par2 と NAME.vol*.par2 を分割ファイルの隣ではなく DIR から読む
  -q, --quiet          標準出力に何も表示せず、進行状況の行も表示しない
  -h, --help           このヘルプを表示する

例:
  pelk-cli verify report.PLK                  report.001, report.002, ... を検査
)"};

// Differs from divide's help on one point that has to stay so: divide's NAME.sha256 also covers
// the whole file, while this one lists the pieces only, since the divided file need not exist any
// more.
constexpr Text kChecksumHelp{
    R"(Usage: pelk-cli checksum INFOFILE
Writes NAME.sha256 beside the pieces of an existing set (divided earlier, or by the window), in the
format that sha256sum writes. It holds the pieces' sums only: the divided file may be gone.

Options:
  -q, --quiet          print nothing on standard output, and no progress line
  -v, --verbose        also print the checksum file's name as it is written
  -h, --help           show this help

Examples:
  pelk-cli checksum report.PLK                write report.sha256; 'sha256sum -c report.sha256' checks it
)",
    R"(使い方: pelk-cli checksum INFOFILE
既存の分割ファイル (以前の分割やウィンドウの分割) の隣に NAME.sha256 を sha256sum の形式で書きます。
元のファイルはもうないかもしれないので、分割ファイルの SHA-256 だけを書きます。

オプション:
  -q, --quiet          標準出力に何も表示せず、進行状況の行も表示しない
  -v, --verbose        書いているチェックサムファイルの名前も表示する
  -h, --help           このヘルプを表示する

例:
  pelk-cli checksum report.PLK                report.sha256 を書く ('sha256sum -c report.sha256' で検査可)
)"};

// The volume counts are 8N/7 rounded up: 1 piece gives 8/7, so 2 volumes, 2 pieces give 16/7, so
// 3, and 7 give exactly 8. They appear in both languages and have to be changed together. The %
// signs are plain text here, because HelpText replaces no markers.
constexpr Text kProtectHelp{
    R"(Usage: pelk-cli protect --recovery N|P% [OPTION]... INFOFILE
Writes recovery files beside the pieces of an existing set, in the PAR 2.0 format that par2 reads, so
that any N missing or damaged pieces can be rebuilt later (pelk-cli repair, or 'par2 repair NAME.par2' in
the set's folder). NAME.par2 describes every piece; the volumes NAME.volFIRST+COUNT.par2, named as par2
names them (NAME.vol00+6.par2, ...), hold the recovery data, each with a copy of that index, so that any
of them rebuilds what its slices cover even when NAME.par2 is lost. A piece counts as 8 slices, and a
volume holds as many as fit beside the index where a piece fits, so with pieces over twice the index no
volume is larger than a piece: N pieces take 8N slices in 8N/7 volumes, rounded up (2 for 1 piece, 3 for
2, 8 for 7). With smaller pieces a volume holds about the index's size in slices, and none is larger than
twice the index. Pieces of any size, down to 1 byte, can be protected. Older recovery files of the set
are replaced.

Options:
  -r, --recovery N     rebuild up to N pieces; P% rebuilds that share of the pieces, rounded up
      --no-sync        say "finished" without waiting for the files to reach the medium
  -q, --quiet          print nothing on standard output, and no progress line
  -v, --verbose        also print each file's name as it is written
  -h, --help           show this help

Examples:
  pelk-cli protect --recovery 2 report.PLK    any 2 pieces of report.PLK's set can be rebuilt
  pelk-cli protect -r 10% report.PLK          a tenth of the pieces, at least 1
)",
    R"(使い方: pelk-cli protect --recovery N|P% [オプション]... INFOFILE
既存の分割ファイルの隣に、par2 が読める PAR 2.0 形式のリカバリファイルを書きます。あとで欠けたか壊れた
分割ファイルを N 個まで復元できます (pelk-cli repair、または分割ファイルのフォルダで
'par2 repair NAME.par2')。NAME.par2 は各分割ファイルを記述し、par2 と同じ名前のボリューム
NAME.volFIRST+COUNT.par2 (NAME.vol00+6.par2, ...) がリカバリデータを持ち、どのボリュームにも索引の
写しがあるので、NAME.par2 が失われても各ボリュームのスライスで復元できます。分割ファイル 1 個を
8 スライスとし、ボリュームには分割ファイルの大きさに索引と並んで収まるだけのスライスを入れます。
分割ファイルが索引の 2 倍より大きければ、どのボリュームも分割ファイルより大きくならず、N 個分は
8N スライスで 8N/7 (切り上げ) 個のボリュームになります (1 個分で 2 個、2 個分で 3 個、7 個分で 8 個)。
それより小さい分割ファイルでは、ボリュームは索引とほぼ同じ大きさのスライスを持ち、索引の 2 倍より
大きくなりません。1 バイトからどの大きさの分割ファイルも保護できます。
以前のリカバリファイルは置き換えます。

オプション:
  -r, --recovery N     N 個まで復元できるようにする。P% は分割ファイルのその割合 (切り上げ)
      --no-sync        ファイルが媒体に書き込まれるのを待たずに「終了」とする
  -q, --quiet          標準出力に何も表示せず、進行状況の行も表示しない
  -v, --verbose        書き込む各ファイルの名前も表示する
  -h, --help           このヘルプを表示する

例:
  pelk-cli protect --recovery 2 report.PLK    report.PLK の分割ファイルのうち任意の 2 個を復元可能にする
  pelk-cli protect -r 10% report.PLK          分割ファイルの 1 割 (最低 1 個)
)"};

// The options --recovery-file and --recovery-folder are described in the helps of recombine and
// verify as well, so their wording has to be kept alike in the three helps, in both languages.
constexpr Text kRepairHelp{
    R"(Usage: pelk-cli repair [OPTION]... INFOFILE
Rebuilds the missing, damaged and wrongly sized pieces of a set from the recovery files beside it
(NAME.par2 and NAME.vol*.par2, written by pelk-cli protect or by par2 create over the pieces), each
written whole under its name, and the info, batch and checksum files where the recovery files protect
them too (par2 create NAME.par2 NAME.*; a lost info file: pelk-cli repair NAME.001). When more is lost
than the recovery files can rebuild, nothing is written and the message says how many more recovery
slices it would take. FILE as for recombine, or a recovery file of any name (other.par2), which stands
for the set whose pieces it describes, read with its own volumes.

Options:
      --no-sync        say "finished" without waiting for the files to reach the medium
      --recovery-file F  read the recovery file F too, whatever its name (each use adds one)
      --recovery-folder DIR  read NAME.par2 and NAME.vol*.par2 from DIR instead of beside the pieces
  -q, --quiet          print nothing on standard output, and no progress line
  -v, --verbose        also print each file's name as it is written
  -h, --help           show this help

Examples:
  pelk-cli repair report.PLK                  write lost pieces of report.PLK's set back
)",
    R"(使い方: pelk-cli repair [オプション]... INFOFILE
隣のリカバリファイル (pelk-cli protect や、分割ファイルに対する par2 create が書いた NAME.par2 と
NAME.vol*.par2) から、欠けた、壊れた、サイズの違う分割ファイルを復元し、それぞれ完全な形で元の名前で
書きます。リカバリファイルが情報ファイル、バッチファイル、チェックサムファイルも保護していれば
(par2 create NAME.par2 NAME.*)、それらも復元します (情報ファイルが失われたときは
pelk-cli repair NAME.001)。リカバリファイルで復元できる以上に失われていれば何も書かず、あといくつ
リカバリスライスが必要かを伝えます。FILE は recombine と同じか、任意の名前のリカバリファイル
(other.par2) で、その場合はそれが記述する分割ファイルのセットを、同じ名前のボリュームとともに読みます。

オプション:
      --no-sync        ファイルが媒体に書き込まれるのを待たずに「終了」とする
      --recovery-file F  名前に関係なくリカバリファイル F も読む (指定ごとに 1 つ追加)
      --recovery-folder DIR  NAME.par2 と NAME.vol*.par2 を分割ファイルの隣ではなく DIR から読む
  -q, --quiet          標準出力に何も表示せず、進行状況の行も表示しない
  -v, --verbose        書き込む各ファイルの名前も表示する
  -h, --help           このヘルプを表示する

例:
  pelk-cli repair report.PLK                  report.PLK の失われた分割ファイルを書き戻す
)"};

// Repeats each command's synopsis, so an option that is added or renamed in a command's help may
// need the same change here. It opens the program's help, which is why no line break comes first.
constexpr Text kProgramUsage{
    R"(Usage: pelk-cli divide [-b SIZE | -n N] [-C DIR] [--batch] [--no-checksum] [-r N|P%] [--no-sync] [-q | -v] SOURCE
  or:  pelk-cli divide -b SIZE [OPTION]... - NAME
  or:  pelk-cli recombine [-C DIR] [-o FILE | -o -] [--no-sync] [--recovery-file F]... [--recovery-folder DIR] [-q | -v] INFOFILE|PIECE
  or:  pelk-cli verify [--recovery-file F]... [--recovery-folder DIR] [-q] INFOFILE|PIECE
  or:  pelk-cli checksum [-q | -v] INFOFILE
  or:  pelk-cli protect --recovery N|P% [--no-sync] [-q | -v] INFOFILE
  or:  pelk-cli repair [--no-sync] [--recovery-file F]... [--recovery-folder DIR] [-q | -v] INFOFILE|PIECE|RECOVERYFILE
)",
    R"(使い方: pelk-cli divide [-b SIZE | -n N] [-C DIR] [--batch] [--no-checksum] [-r N|P%] [--no-sync] [-q | -v] SOURCE
  または: pelk-cli divide -b SIZE [オプション]... - NAME
  または: pelk-cli recombine [-C DIR] [-o FILE | -o -] [--no-sync] [--recovery-file F]... [--recovery-folder DIR] [-q | -v] INFOFILE|PIECE
  または: pelk-cli verify [--recovery-file F]... [--recovery-folder DIR] [-q] INFOFILE|PIECE
  または: pelk-cli checksum [-q | -v] INFOFILE
  または: pelk-cli protect --recovery N|P% [--no-sync] [-q | -v] INFOFILE
  または: pelk-cli repair [--no-sync] [--recovery-file F]... [--recovery-folder DIR] [-q | -v] INFOFILE|PIECE|RECOVERYFILE
)"};

// Serves twice: HelpText prints it once above the collected examples, and ExamplesOf searches for
// it in each command's help. Its first line break makes the blank line when printed, and ties a
// match to the start of a line when searched, so that the word inside a sentence is not taken for
// the heading.
constexpr Text kExamplesHeading{"\nExamples:\n", "\n例:\n"};

// The statuses over 128 follow the shell's convention for a signal: a closed pipe raises SIGPIPE,
// number 13, and 128 + 13 gives 141. The section stands last in the program's help and in none of
// the commands' helps. What it says of -q and -v has to agree with StatusPrinter, which decides by
// verbosity what reaches standard output.
constexpr Text kOutput{
    R"(
A run that does what was asked prints "finished" on standard output (verify: a line per piece and its
verdict); -q prints nothing, -v also the free space and each file's name. A run that fails prints nothing
more on standard output and one line on standard error: "pelk-cli: MESSAGE: FILE: REASON". On a terminal
a progress line is drawn on standard error. The texts are Japanese when the locale is (LC_ALL, LC_MESSAGES,
LANG: the first that is set decides).
Exit status: 0 finished, 1 any other outcome, 2 a usage error, 128+N stopped by signal N (141, silent,
when the reader of -o - closes the pipe).
)",
    R"(
指定どおりに終わると標準出力に「終了」を表示します (verify は分割ファイルごとの結果と判定)。-q は
何も表示せず、-v は空き容量と各ファイルの名前も表示します。失敗するとそれ以上標準出力には何も書かず、
標準エラー出力に "pelk-cli: メッセージ: ファイル: 理由" を 1 行書きます。端末では進行状況を標準エラー
出力に 1 行で表示します。ロケールが日本語なら (LC_ALL, LC_MESSAGES, LANG のうち最初に設定されたもの) 日本語です。
終了ステータス: 0 終了、1 その他の結果、2 使い方の誤り、128+N シグナル N で停止（-o - の読み手が
パイプを閉じたときは 141、メッセージなし）。
)"};

// The examples section of a command's help, without its heading: the program's help lists them all.
std::string ExamplesOf(const Text& help)
{
    const std::string text = Pick(help);
    // Picked in the same language as the text, since a Japanese help holds no "Examples:" line and
    // the search would find nothing.
    const std::string heading = Pick(kExamplesHeading);
    // The command helps have a blank line before the heading, so the match starts at the line
    // break that ends this blank line. The first match counts and everything after it is taken, so
    // the examples must be the last section of a help: options written below them would land in
    // the program's example list.
    const auto at = text.find(heading);
    // Skips the whole heading: the English one is 11 characters with its two line breaks, so for
    // kDivideExamples, where it stands at 0, the examples start at 11. A help whose heading
    // differs in even one character gives an empty string, and its examples drop out of the
    // program's help without an error.
    return at == std::string::npos ? std::string() : text.substr(at + heading.size());
}

} // namespace

// The names are literals, so the view stays valid for the whole run. None gives an empty view,
// which a caller can test for.
std::string_view CommandName(Command command)
{
    // Without a default case, a compiler that checks switches over enums can point out a new
    // command that has no name here. The same holds for the switch in HelpText.
    switch (command) {
    case Command::Divide:
        return "divide";
    case Command::Recombine:
        return "recombine";
    case Command::Verify:
        return "verify";
    case Command::Checksum:
        return "checksum";
    case Command::Protect:
        return "protect";
    case Command::Repair:
        return "repair";
    case Command::None:
        break;
    }
    return {};
}

// Joins the sections as they are: each ends with a line break, and a section that is to stand
// apart also starts with one, which gives the blank line. kIntro has none at its start, so it
// follows the usage lines directly. None stands for the program as a whole and leaves the switch
// for the long help below it.
std::string HelpText(Command command)
{
    switch (command) {
    case Command::Divide:
        return Pick(kDivideUsage) + Pick(kSizes) + Pick(kDivideExamples);
    case Command::Recombine:
        return Pick(kRecombineHelp);
    case Command::Verify:
        return Pick(kVerifyHelp);
    case Command::Checksum:
        return Pick(kChecksumHelp);
    case Command::Protect:
        return Pick(kProtectHelp);
    case Command::Repair:
        return Pick(kRepairHelp);
    case Command::None:
        break;
    }
    // The heading is printed once here because ExamplesOf returns the lines without it. The
    // examples come in the order of kCommands, and the line break that ends each command's part
    // puts the next command's first example on a new line.
    return Pick(kProgramUsage) + Pick(kIntro) + Pick(kCommands) + Pick(kProgramOptions) + Pick(kSizes) +
           Pick(kExamplesHeading) + ExamplesOf(kDivideExamples) + ExamplesOf(kRecombineHelp) + ExamplesOf(kVerifyHelp) +
           ExamplesOf(kChecksumHelp) + ExamplesOf(kProtectHelp) + ExamplesOf(kRepairHelp) + Pick(kOutput);
}

// The problem's value is the row number: 0 gives the text about a missing command, 1 the one about
// an unknown command. The value must lie within the table, because the lookup does not test it.
std::string UsageProblemText(UsageProblem problem, std::string_view insert)
{
    // std::array takes its length from the rows, so nothing here ties it to the number of
    // enumerators. A new problem needs its enumerator and its row at the same position; a row put
    // in the middle alone would shift the text of each later problem.
    static constexpr std::array kProblems{
        Text{"no command given (divide, recombine, verify, checksum, protect or repair)",
             "コマンドがありません (divide, recombine, verify, checksum, protect, repair)"},
        Text{"unknown command '%1'", "不明なコマンド '%1'"},
        Text{"unknown option '%1'", "不明なオプション '%1'"},
        Text{"unexpected argument '%1'", "余分な引数 '%1'"},
        Text{"option '%1' needs a value", "オプション '%1' には値が必要です"},
        Text{"no source file named", "分割するファイルが指定されていません"},
        Text{"no info file or first piece named", "情報ファイルまたは最初の分割ファイルが指定されていません"},
        Text{"--size and --number cannot be given together", "--size と --number は同時に指定できません"},
        Text{"invalid piece size '%1'", "分割サイズ '%1' は無効です"},
        Text{"invalid piece count '%1'", "分割数 '%1' は無効です"},
        Text{"dividing standard input needs the set's NAME: pelk-cli divide -b SIZE - NAME",
             "標準入力の分割にはセットの名前 NAME が必要です: pelk-cli divide -b SIZE - NAME"},
        Text{"dividing standard input needs the piece size (-b SIZE)",
             "標準入力の分割には分割サイズ (-b SIZE) が必要です"},
        Text{"--number needs a file whose size is known: standard input's is not",
             "--number には大きさのわかるファイルが必要です (標準入力は不明)"},
        Text{"protect needs --recovery N or P%", "protect には --recovery N または P% が必要です"},
        Text{"invalid recovery amount '%1': a count of pieces from 1, or a percentage above 0 up to 100%",
             "リカバリ量 '%1' は無効です (1 以上の分割ファイル数、または 0 より大きく 100% 以下の割合)"},
        Text{"--recovery reads the pieces from a file: divide standard input, then run pelk-cli protect",
             "--recovery はファイルから読みます: 標準入力を分割してから pelk-cli protect を実行してください"},
    };
    // Pick copies the row first, so the constant table stays as it is and only the copy is filled.
    // With the insert "joni" the second row becomes: unknown command 'joni'.
    return Replace(Pick(kProblems[static_cast<std::size_t>(problem)]), insert);
}

// The refusal's value picks the row, as in UsageProblemText, and has to lie within the table.
// `text` is not quoted in the message: it serves only to look up the list word that the last row
// names.
std::string SizeRefusalText(SizeRefusal refusal, std::string_view text)
{
    // Two of the limits by example: 1.3K is 1,331.2 bytes and so not whole, and 4G is
    // 4,294,967,296, one byte more than the largest piece. The fourth and the last row refuse for
    // the same reason, but the last also names the list size to write instead.
    static constexpr std::array kRefusals{
        Text{"not a size: a byte count, or a number with a unit such as 100K, 10MB, 1.44M or fat32",
             "サイズではありません (バイト数、または 100K, 10MB, 1.44M, fat32 のような単位付きの数)"},
        Text{"unknown unit: K M G T (KiB MiB GiB TiB) count 1024s, KB MB GB TB count 1000s",
             "不明な単位です (K M G T (KiB MiB GiB TiB) は 1024、KB MB GB TB は 1000 のべき)"},
        Text{"a piece holds at least 1 byte", "分割サイズは1バイト以上必要"},
        Text{"not a whole number of bytes", "整数のバイト数になりません"},
        Text{"too many decimal places", "小数の桁が多すぎます"},
        Text{"larger than 4294967295 bytes (fat32), the largest piece",
             "最大の分割サイズ 4294967295 (fat32) を超えています"},
        Text{"not a whole number of bytes; the window's size is written %1",
             "整数のバイト数になりません。ウィンドウのサイズは %1 と書きます"},
    };
    // ListWordFor is asked whatever the refusal is, though only the last row has the marker %1.
    // When it finds no word the insert is empty, so the last row fits only a text that has one;
    // otherwise its sentence would break off after "is written".
    return Replace(Pick(kRefusals[static_cast<std::size_t>(refusal)]), ListWordFor(text).value_or(""));
}

// Words the refusals that can be told from the count alone. Those that depend on the source's size
// are worded by PieceCountRefusalMessage, which comes back here for the others.
std::string CountRefusalText(CountRefusal refusal)
{
    // The rows stand for NotANumber, Zero and TooMany, which must be the first three enumerators,
    // in this order.
    static constexpr std::array kRefusals{
        Text{"not a whole number", "整数ではありません"},
        Text{"a file divides into at least 1 piece", "分割数は1以上必要"},
        Text{"more than 2147483647, the most pieces a set holds", "分割数の上限 2147483647 を超えています"},
    };
    const auto index = static_cast<std::size_t>(refusal);
    // A refusal whose value lies past the table gives an empty string instead of a read beyond the
    // rows, so a caller has to be ready for an empty text.
    return index < kRefusals.size() ? Pick(kRefusals[index]) : std::string();
}

std::string TryHelpText()
{
    // The braces build a Text on the spot, English first, for a pair that is used in one place
    // only.
    return Pick({"Try 'pelk-cli --help'.", "'pelk-cli --help' を参照してください。"});
}

// The two numbers matter only to the refusals that quote them or work from them; for NotANumber,
// Zero and TooMany they may hold anything, since the call goes on to CountRefusalText.
std::string PieceCountRefusalMessage(CountRefusal refusal, std::uint64_t sourceSize, std::uint64_t pieceCount)
{
    // Fills %S with the source's size and %N with the count asked for. Both become digits without
    // grouping, which cannot contain a marker, so the order of the two replacements does not
    // matter. Other markers, such as %F, stay in the text to be filled afterwards.
    const auto format = [&](const Text& text) {
        return ReplaceMarker(ReplaceMarker(Pick(text), "%S", std::to_string(sourceSize)), "%N",
                             std::to_string(pieceCount));
    };
    switch (refusal) {
    case CountRefusal::EmptySource:
        return format({"an empty file cannot be divided into pieces", "空のファイルは分割できません"});
    // For instance 5 pieces of a 3-byte file: two of them would have to be empty.
    case CountRefusal::MorePiecesThanBytes:
        return format({"%S bytes cannot be divided into %N pieces: every piece holds at least 1 byte",
                       "%S バイトは %N 個に分割できません (分割ファイルは1バイト以上)"});
    // For instance 10,737,418,240 bytes in 2 pieces: each would hold 5,368,709,120, which is over
    // the limit.
    case CountRefusal::PieceTooLarge:
        return format({"%S bytes in %N pieces would need pieces larger than 4294967295 bytes (fat32)",
                       "%S バイトを %N 個に分割すると 4294967295 (fat32) バイトを超えます"});
    // All pieces but the last have one size, so some counts cannot be reached: 10 bytes give 5
    // pieces at 2 bytes each and 10 at 1 byte, and no size gives 7. The message therefore offers a
    // smaller and a larger count, with the size to pass to -b for each.
    case CountRefusal::NoSuchShape: {
        const NearbyCounts nearby = NearbyPieceCounts(sourceSize, pieceCount);
        std::string message =
            format({"%S bytes cannot be divided into exactly %N pieces: -b %F gives %f pieces, -b %M gives %m",
                    "%S バイトはちょうど %N 個には分割できません (-b %F で %f 個、-b %M で %m 個)"});
        // Markers differ by case: the capital letter stands for a size and the small one for the
        // number of pieces it gives, so %F and %f must not be mixed up. With fewerSize 2, fewer 5,
        // moreSize 1 and more 10, the message ends: -b 2 gives 5 pieces, -b 1 gives 10. The braced
        // list needs pairs of one type, so the four fields have to share a type.
        for (const auto& [marker, value] : {std::pair{"%F", nearby.fewerSize}, std::pair{"%f", nearby.fewer},
                                            std::pair{"%M", nearby.moreSize}, std::pair{"%m", nearby.more}})
            message = ReplaceMarker(std::move(message), marker, std::to_string(value));
        return message;
    }
    // The wording of these needs neither number, so they leave the switch for the shared text.
    case CountRefusal::NotANumber:
    case CountRefusal::Zero:
    case CountRefusal::TooMany:
        break;
    }
    return CountRefusalText(refusal);
}

std::string ErrorText(int error)
{
    // Tested first because this code belongs to the platform layer, and strerror has no text about
    // the names that Windows refuses.
    if (error == platform::kNameNotHoldable)
        return Pick({"Windows cannot hold this name (a device name such as CON, NUL or COM1, a trailing dot or "
                     "space, or one of < > : \" | ? *)",
                     "Windows ではこの名前のファイルを作れません (CON、NUL、COM1 などの装置名、末尾の"
                     "ピリオドや空白、< > : \" | ? * のいずれか)"});
    // strerror may reuse its buffer at the next call, so the text is copied into the returned
    // string at once. Its language follows the C library's locale, not CurrentLanguage().
    return std::strerror(error);
}

} // namespace pelk::cli
