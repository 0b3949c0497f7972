# Sourced by the scripts that build a library from Debian's own source packages
# (scripts/chipmunk.sh, scripts/web_libs.sh): a private APT configuration, the fetch of a source
# package with every file checked against its .dsc, and the one change the engine needs in
# Chipmunk's source. Each function reports through the caller's say().

# debian_apt DIR: an APT configuration in DIR that knows the source packages (the machine's own
# deb lines turned into deb-src lines, its lists and caches in DIR, so the machine's sources stay
# as they are), exported as APT_CONFIG, its lists read when older than a day or missing.
debian_apt() {
    local dir=$1 f
    mkdir -p "$dir/sources.list.d" "$dir/lists/partial" "$dir/archives/partial"
    : >"$dir/sources.list"
    shopt -s nullglob
    for f in /etc/apt/sources.list.d/*.sources; do
        sed -E 's/^Types:.*/Types: deb-src/' "$f" >"$dir/sources.list.d/$(basename "$f")"
    done
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$f" ] && sed -nE 's/^deb[[:space:]]/deb-src /p' "$f" >>"$dir/sources.list"
    done
    shopt -u nullglob
    cat >"$dir/apt.conf" <<CONF
Dir::Etc::SourceList "$dir/sources.list";
Dir::Etc::SourceParts "$dir/sources.list.d";
Dir::State::Lists "$dir/lists";
Dir::Cache "$dir/cache";
Dir::Cache::Archives "$dir/archives";
APT::Get::Only-Source "true";
APT::Sandbox::User "root";
CONF
    export APT_CONFIG=$dir/apt.conf
    if [ -z "$(find "$dir/lists/.updated" -mmin -1440 2>/dev/null)" ]; then
        say "reading the source package lists"
        apt-get update -qq -o Debug::NoLocking=1 >&2
        touch "$dir/lists/.updated"
    fi
}

# debian_fetch PACKAGE VERSION DIR [orig]: downloads the source package into DIR (with "orig",
# only its .dsc and upstream tarball) and checks every file there against the sha256 the .dsc
# gives.
debian_fetch() {
    local package=$1 version=$2 dir=$3 only=${4:-} uri name size hash dsc
    mkdir -p "$dir"
    while read -r uri name size hash; do
        uri=${uri//\'/}
        case "$only:$name" in
        orig:*.dsc | orig:*.orig.tar.* | :*) ;;
        *) continue ;;
        esac
        /usr/lib/apt/apt-helper -qq download-file "$uri" "$dir/$name" "$hash" >&2 ||
            { say "could not fetch $name"; return 1; }
    done < <(apt-get source --print-uris -qq "$package=$version")
    dsc=$(ls "$dir"/*.dsc)
    awk '/^Checksums-Sha256:/ { on = 1; next } /^[^ ]/ { on = 0 } on && NF == 3 { print $1 "  " $3 }' \
        "$dsc" >"$dir/SHA256SUMS"
    [ -s "$dir/SHA256SUMS" ] || { say "$dsc lists no sha256 sums"; return 1; }
    (cd "$dir" && sha256sum --quiet --ignore-missing -c SHA256SUMS >&2) ||
        { say "$package $version does not match its .dsc"; return 1; }
}

# chipmunk_weak_message SOURCE_TREE: the engine gives the solver's message hook (cpMessage) a
# definition of its own, which sends the solver's warnings to the game's log. A program takes its
# own definition over a shared library's; over a static library's only when that one is weak.
chipmunk_weak_message() {
    sed -i -E '/^cpMessage\(/i __attribute__((weak))' "$1/src/chipmunk.c"
    grep -B2 '^cpMessage(' "$1/src/chipmunk.c" | grep -q 'weak' ||
        { say "Chipmunk's cpMessage was not found to make it weak"; return 1; }
}
