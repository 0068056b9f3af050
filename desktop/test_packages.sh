#!/usr/bin/env bash
# Builds the Debian packages from a build directory, unpacks them into a throwaway root and checks them
# there: what each package holds and depends on, that the desktop files validate, the icons exist at
# every size, the manual pages render, pelk-cli runs from the unpacked tree, and what lintian says.
# usage: test_packages.sh BUILD_DIR VERSION
set -uo pipefail
build=$1
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

"${CPACK:-cpack}" --config "$build/CPackConfig.cmake" -B "$work/out" > "$work/cpack.log" 2>&1 || {
    cat "$work/cpack.log" >&2
    echo "FAIL: cpack" >&2
    exit 1
}
arch=$(dpkg --print-architecture)
cli_deb=$work/out/pelk-cli_${version}_$arch.deb
gui_deb=$work/out/pelk_${version}_$arch.deb
for deb in "$cli_deb" "$gui_deb"; do
    [[ -f $deb ]] || { echo "FAIL: no package ${deb##*/}; cpack wrote: $(ls "$work/out")" >&2; exit 1; }
done

# --- Fields ------------------------------------------------------------------------------------------
field() { dpkg-deb -f "$1" "$2"; }
for deb in "$cli_deb" "$gui_deb"; do
    [[ $(field "$deb" Version) == "$version" ]] || fail "${deb##*/}: version $(field "$deb" Version)"
    description=$(field "$deb" Description)
    [[ $(wc -l <<< "$description") -ge 3 ]] || fail "${deb##*/}: no extended description"
done
cli_depends=$(field "$cli_deb" Depends)
gui_depends=$(field "$gui_deb" Depends)
[[ $cli_depends == *libc6* && $cli_depends == *libstdc++6* ]] || fail "pelk-cli: libraries not computed: $cli_depends"
[[ $cli_depends != *qt* ]] || fail "pelk-cli depends on Qt: $cli_depends"
# libcrypto is loaded by name, so no computed dependency names it.
[[ $cli_depends == *libssl3* ]] || fail "pelk-cli does not depend on libcrypto's package: $cli_depends"
for dependency in libssl3 libqt6widgets6 libqt6gui6 libqt6core6 fonts-liberation fonts-ipafont-gothic; do
    [[ $gui_depends == *"$dependency"* ]] || fail "pelk does not depend on $dependency: $gui_depends"
done
# Qt's own dialog texts in Japanese.
[[ $(field "$gui_deb" Recommends) == *qt6-translations-l10n* ]] || fail "pelk does not recommend qt6-translations-l10n"

# --- Contents ----------------------------------------------------------------------------------------
root=$work/root
contents() { dpkg-deb --fsys-tarfile "$1" | tar -t | sed 's|^\./|/|; s|/$||' | grep -v '^/*$' | sort; }
contents "$cli_deb" > "$work/cli.list"
contents "$gui_deb" > "$work/gui.list"
dpkg -x "$cli_deb" "$root" && dpkg -x "$gui_deb" "$root" || fail "dpkg -x"
while read -r path; do
    [[ -e $root$path || -L $root$path ]] || fail "listed but not unpacked: $path"
done < <(cat "$work/cli.list" "$work/gui.list")
# dpkg refuses to install two packages that hold the same file; folders may be shared.
while read -r path; do
    [[ -d $root$path ]] || fail "in both packages: $path"
done < <(comm -12 "$work/cli.list" "$work/gui.list")

expect_in() { # list, package, paths...
    local list=$1 package=$2 path
    shift 2
    for path in "$@"; do grep -qx "$path" "$work/$list.list" || fail "$package lacks $path"; done
}
share=/usr/share
expect_in cli pelk-cli /usr/bin/pelk-cli $share/man/man1/pelk-cli.1.gz \
    $share/bash-completion/completions/pelk-cli $share/metainfo/org.nlq.pelk.cli.metainfo.xml \
    $share/doc/pelk-cli/copyright $share/doc/pelk-cli/changelog.gz
expect_in gui pelk /usr/bin/pelk /usr/bin/pelk-open $share/applications/pelk.desktop \
    $share/mime/packages/pelk.xml $share/metainfo/org.nlq.pelk.metainfo.xml \
    $share/man/man1/pelk.1.gz $share/man/man1/pelk-open.1.gz $share/doc/pelk/copyright $share/doc/pelk/changelog.gz
grep -q '^/usr/bin/pelk$' "$work/cli.list" && fail "pelk-cli holds the window"
grep -q '^/usr/bin/pelk-cli$' "$work/gui.list" && fail "pelk holds pelk-cli"
# The caches that the system's triggers build belong to the system, not to a package.
grep -qE "^$share/(mime/mime.cache|applications/mimeinfo.cache)$" "$work/gui.list" && fail "pelk ships a cache"

# --- Licence, hardening, stripping ------------------------------------------------------------------
for package in pelk-cli pelk; do
    copyright=$root$share/doc/$package/copyright
    head -n 1 "$copyright" | grep -q '^Format: .*copyright-format/1.0/$' || fail "$package: copyright is not machine-readable"
    grep -qx 'Copyright: 2026 NLQ' "$copyright" || fail "$package: copyright names no holder and year"
    grep -qx 'License: Expat' "$copyright" || fail "$package: copyright names no Expat licence"
done
grep -q 'Permission is hereby granted' "$(dirname "$0")/../LICENSE" || fail "LICENSE holds no Expat licence"
# Debian's hardening flags come with optimised builds without sanitizers (PELK_DEBIAN_HARDENING).
hardened=$(sed -n 's/^PELK_DEBIAN_HARDENING:BOOL=//p' "$build/CMakeCache.txt")
[[ $hardened == ON ]] || echo "hardening not checked: this build does not take Debian's flags"
for program in /usr/bin/pelk-cli /usr/bin/pelk; do
    sections=$(readelf -SW "$root$program")
    for section in .symtab .comment .note; do
        grep -qE " \$section( |$)" <<< "$sections" && fail "$program keeps its $section section"
    done
    [[ $hardened == ON ]] || continue
    grep -qE 'BIND_NOW|FLAGS.*NOW' <<< "$(readelf -dW "$root$program")" || fail "$program binds lazily"
    grep -q GNU_RELRO <<< "$(readelf -lW "$root$program")" || fail "$program has no read-only relocations"
    grep -q '__[a-z_]*_chk@' <<< "$(readelf -sW --dyn-syms "$root$program")" ||
        fail "$program calls no fortified function"
done
# Without a display the window says so in one line and exits 1, as pelk(1) says.
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM LC_ALL=C.UTF-8 "$root/usr/bin/pelk" > "$work/pelk.out" 2> "$work/pelk.err"
status=$?
[[ $status -eq 1 && $(wc -l < "$work/pelk.err") -eq 1 && ! -s $work/pelk.out ]] ||
    fail "pelk without a display: status $status, $(cat "$work/pelk.err")"

# --- Desktop files -----------------------------------------------------------------------------------
desktop-file-validate "$root$share/applications/pelk.desktop" || fail "desktop entry does not validate"
for metainfo in "$root$share"/metainfo/*.xml; do
    appstreamcli validate --no-net --pedantic "$metainfo" > "$work/appstream.log" 2>&1 ||
        fail "${metainfo##*/} does not validate: $(cat "$work/appstream.log")"
    grep -q ">$version<\|\"$version\"" "$metainfo" || fail "${metainfo##*/} names no release $version"
done
mkdir -p "$work/mime" && cp -r "$root$share/mime/packages" "$work/mime/"
XDG_DATA_DIRS=$work update-mime-database "$work/mime" 2> "$work/mime.log" && ! [[ -s $work/mime.log ]] ||
    fail "the MIME file does not load: $(cat "$work/mime.log")"
grep -q ':application/x-pelk-info:\*\.plk$' "$work/mime/globs2" || fail "the MIME file names no *.plk glob"

png_size() { # width x height from the PNG signature and IHDR chunk, or "no PNG"
    local header
    header=$(od -An -tx1 -N24 "$1" | tr -d ' \n')
    [[ ${header:0:16} == 89504e470d0a1a0a ]] || { echo "no PNG"; return; }
    echo "$((16#${header:32:8}))x$((16#${header:40:8}))"
}
for icon in apps/pelk mimetypes/application-x-pelk-info; do
    for size in 16 22 24 32 48 64 128 256; do
        file=$root$share/icons/hicolor/${size}x$size/$icon.png
        if [[ -f $file ]]; then
            [[ $(png_size "$file") == "${size}x$size" ]] || fail "$icon at $size is $(png_size "$file")"
        else
            fail "no $icon at ${size}x$size"
        fi
    done
    # The scalable icon is the same drawing: drawn at 256 pixels it is the 256-pixel icon exactly.
    svg=$root$share/icons/hicolor/scalable/$icon.svg
    rsvg-convert -w 256 -h 256 "$svg" -o "$work/drawn.png" 2> "$work/svg.log" || fail "$icon.svg: $(cat "$work/svg.log")"
    same=$(python3 "$(dirname "$0")/same_image.py" "$work/drawn.png" "$root$share/icons/hicolor/256x256/$icon.png") ||
        fail "$icon.svg is not the drawing of $icon.png: $same"
done

# --- Manual pages and the program --------------------------------------------------------------------
for page in pelk pelk-open pelk-cli; do
    text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$root$share/man/man1/$page.1.gz" 2> "$work/man.log")
    [[ -s $work/man.log ]] && fail "$page(1) renders with warnings: $(cat "$work/man.log")"
    grep -q "^NAME" <<< "$text" && grep -q "$page" <<< "$text" || fail "$page(1) does not render"
    grep -q "$version" <<< "$text" || fail "$page(1) names another version"
done
out=$(LC_ALL=C.UTF-8 "$root/usr/bin/pelk-cli" --version 2>&1)
[[ $out == "pelk-cli $version" ]] || fail "unpacked pelk-cli --version says: $out"

# --- lintian: nothing at any level but the tags explained here -------------------------------------------
# A build without Debian's flags (a sanitizer or debug build) is not what is packaged: its programs lack them.
known_tags='^$'
[[ $hardened == ON ]] || known_tags='hardening-no-bindnow|hardening-no-fortify-functions|hardening-no-pie'
if command -v lintian > /dev/null; then
    lintian --allow-root --pedantic --display-info "$cli_deb" "$gui_deb" > "$work/lintian.log" 2>&1
    unknown=$(grep -E '^[EWIPX]:' "$work/lintian.log" | grep -vE ": ($known_tags)( |$)")
    [[ -z $unknown ]] || fail "lintian says: $unknown"
else
    echo "skipping lintian: not installed"
fi

[[ $failures -eq 0 ]] || exit 1
echo "packages: ok"
