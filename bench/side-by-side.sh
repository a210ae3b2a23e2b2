#!/usr/bin/env bash
# Times kh-cli against keepassxc-cli on the same generated accounts: open+search for
# one account, open+list all, and open only (listing an empty kind or group), RUNS
# runs of each, alternating the two tools, and prints the medians and the ratio
# Keyhold/KeePassXC. The two formats derive their keys differently, so every run is
# followed by the same operation on a file with no account, and the per-account cost
# is printed with that start-up subtracted. Also prints kh-cli's peak memory for
# open+list.
#
#   bench/side-by-side.sh [path/to/kh-cli]
#   SIZES="1000 10000" RUNS=3 bench/side-by-side.sh
#
# Installs the Debian packages keepassxc and time when they are missing. Every command
# is cut after LIMIT seconds (default 300), which bounds the 100,000 case.
set -euo pipefail

KHCLI=${1:-${KHCLI:-$(dirname "$0")/../build/bin/kh-cli}}
SIZES=${SIZES:-"1000 10000 100000"}
RUNS=${RUNS:-5}
LIMIT=${LIMIT:-300}
KPX_DECRYPTION_MS=${KPX_DECRYPTION_MS:-100}

if [ ! -x "$KHCLI" ]; then
  echo "kh-cli not found at $KHCLI; build it first (cmake --build build --target kh-cli)" >&2
  exit 2
fi
KHCLI=$(realpath "$KHCLI")

install_missing() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing ${missing[*]}" >&2
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2 ||
    { "${sudo[@]}" apt-get update -qq && DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq \
        --no-install-recommends "${missing[@]}" >&2; }
}
install_missing keepassxc time

work=$(mktemp -d "${TMPDIR:-/tmp}/side-by-side.XXXXXX")
trap 'rm -rf "$work"' EXIT
# The benchmark's own password, for generated files only.
PW=bench-password-1

# Generates N accounts as a Keyhold CSV ($1.csv) and a KeePass 2 XML export ($1.xml),
# with the same texts: mostly web sites, also mail boxes, forums and services. No
# account is a serial, so "ls --kind Serials" only opens the file. The account named
# "user<N/2>@" is the one the search looks for.
generate() {
  local base=$1 n=$2
  awk -v n="$n" -v csv="$base.csv" -v xml="$base.xml" '
    function b64(id,    bytes, out, i, v, alphabet) {
      alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"
      for (i = 0; i < 12; i++) bytes[i] = (i * 37 + 11) % 256
      bytes[12] = int(id / 16777216) % 256; bytes[13] = int(id / 65536) % 256
      bytes[14] = int(id / 256) % 256; bytes[15] = id % 256
      out = ""
      for (i = 0; i < 15; i += 3) {
        v = bytes[i] * 65536 + bytes[i + 1] * 256 + bytes[i + 2]
        out = out substr(alphabet, int(v / 262144) % 64 + 1, 1) substr(alphabet, int(v / 4096) % 64 + 1, 1) \
                  substr(alphabet, int(v / 64) % 64 + 1, 1) substr(alphabet, v % 64 + 1, 1)
      }
      v = bytes[15] * 65536
      return out substr(alphabet, int(v / 262144) % 64 + 1, 1) substr(alphabet, int(v / 4096) % 64 + 1, 1) "=="
    }
    function pick(list,    parts, count) { count = split(list, parts, " "); return parts[int(rand() * count) + 1] }
    function password(    chars, s, i) {
      chars = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789!#%+-_"
      s = ""
      for (i = 0; i < 16; i++) s = s substr(chars, int(rand() * length(chars)) + 1, 1)
      return s
    }
    function q(s) { return "\"" s "\"" }
    function field(key, value, protect) {
      return "<String><Key>" key "</Key><Value" (protect ? " ProtectInMemory=\"True\"" : "") ">" value "</Value></String>"
    }
    BEGIN {
      srand(20261216)
      sites = "mail shop bank forum news cloud photo travel games music video books maps chat code"
      tlds = "com org net io eu de it fr"
      first = "anna marco lucia paolo sara luca giulia andrea chiara davide elena matteo"
      last = "rossi bianchi russo ferrari esposito romano colombo ricci marino greco"
      print "Type,Common.Description,Common.Credentials.AccountName,Common.Credentials.SecretCode," \
            "Common.Credentials.Email,Common.Notes,WebSite.WebSiteName,WebSite.WebSiteUrl,MailBox.WebEmail," \
            "Forum.WebSiteName,Forum.WebSiteUrl,Service.What" > csv
      print "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>" > xml
      print "<KeePassFile><Meta><Generator>side-by-side</Generator><DatabaseName>bench</DatabaseName></Meta>" > xml
      print "<Root><Group><UUID>" b64(0) "</UUID><Name>Root</Name>" > xml
      print "<Group><UUID>" b64(4000000000) "</UUID><Name>Empty</Name></Group>" > xml
      for (i = 1; i <= n; i++) {
        site = pick(sites); domain = site "-" int(rand() * 100000) "." pick(tlds)
        name = pick(first) "." pick(last)
        user = "user" i "@"
        description = toupper(substr(site, 1, 1)) substr(site, 2) " account at " domain
        url = "https://www." domain "/login"
        email = name "@" pick("example.com example.org example.net")
        notes = "Opened " (2000 + i % 25) "-" sprintf("%02d", i % 12 + 1) " for " name "; recovery by e-mail"
        secret = password()
        k = i % 10
        kind = k < 6 ? "WebSites" : k < 8 ? "MailBoxes" : k < 9 ? "Forums" : "Services"
        web = kind == "WebSites"; mailbox = kind == "MailBoxes"; forum = kind == "Forums"; service = kind == "Services"
        print q(kind) "," q(description) "," q(user name) "," q(secret) "," q(email) "," q(notes) "," \
              q(web ? site : "") "," q(web ? url : "") "," q(mailbox ? url : "") "," q(forum ? site : "") "," \
              q(forum ? url : "") "," q(service ? url : "") > csv
        print "<Entry><UUID>" b64(i) "</UUID>" field("Title", description) field("UserName", user name) \
              field("Password", secret, 1) field("URL", url) field("Notes", notes) "</Entry>" > xml
      }
      print "</Group></Root></KeePassFile>" > xml
    }'
}

# kh-cli and keepassxc-cli each read the master password from standard input.
kh() { timeout "$LIMIT" "$KHCLI" "$@" <"$work/pw"; }
kpx() { timeout "$LIMIT" keepassxc-cli "$@" <"$work/pw"; }

build_files() {
  local base=$1 n=$2
  generate "$base" "$n"
  printf '%s\n%s\n' "$PW" "$PW" | "$KHCLI" create "$base.kh" >/dev/null
  kh import "$base.kh" "$base.csv" >/dev/null
  printf '%s\n%s\n' "$PW" "$PW" |
    timeout $((LIMIT * 4)) keepassxc-cli import -q -p -t "$KPX_DECRYPTION_MS" "$base.xml" "$base.kdbx" >/dev/null 2>&1
  rm -f "$base.csv" "$base.xml"
}

# "wall cpu peak": milliseconds elapsed, milliseconds of processor time (user and
# system) and the peak memory in KiB of one command, whose output is thrown away. The
# processor time is the steadier figure on a machine that others share.
timed() {
  command time -f '%e %U %S %M' -o "$work/time" timeout "$LIMIT" "$@" <"$work/pw" >/dev/null 2>&1 || true
  # A failing command puts a line of its own before the figures.
  tail -n 1 "$work/time" | awk '{ printf "%d %d %d\n", $1 * 1000, ($2 + $3) * 1000, $4 }'
}

median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# "wall cpu peak" of one operation (tool and op in one word) on the file pair $2. The
# file is read once just before, so that both tools find it in the page cache: this
# virtual machine drops cold cached pages within minutes, and a read from the disk
# would be timed as the tool's own work.
run_op() {
  local name=$1 base=$2 key=$3
  case $name in
    kh*) cat "$base.kh" >/dev/null ;;
    kpx*) cat "$base.kdbx" >/dev/null ;;
  esac
  case $name in
    khsearch) timed "$KHCLI" search "$base.kh" "$key" ;;
    kpxsearch) timed keepassxc-cli search -q "$base.kdbx" "$key" ;;
    khlist) timed "$KHCLI" ls "$base.kh" ;;
    kpxlist) timed keepassxc-cli ls -q -R -f "$base.kdbx" ;;
    khopen) timed "$KHCLI" ls "$base.kh" --kind Serials ;;
    kpxopen) timed keepassxc-cli ls -q "$base.kdbx" Empty ;;
  esac
}

declare -A result
# Times every operation for one file pair, alternating the tools run by run; keeps the
# medians of wall and processor time under result[label,tool+op,wall|cpu] and the
# peak memory of the last run under result[label,tool+op,peak]. Given the empty file
# pair as $4, each run is followed by the same operation on it, kept as tool+op+"0":
# the start-up to subtract, taken in the same minutes as the figure it is taken from,
# so that a machine that grows busier or quieter meanwhile does not skew the difference.
measure() {
  local label=$1 base=$2 n=$3 empty=${4:-}
  local key="user$((n / 2))@"
  local -A walls cpus
  local r name wall cpu peak
  for ((r = 0; r < RUNS; r++)); do
    for name in khsearch kpxsearch khlist kpxlist khopen kpxopen; do
      read -r wall cpu peak < <(run_op "$name" "$base" "$key")
      walls[$name]+="$wall "
      cpus[$name]+="$cpu "
      result[$label,$name,peak]=$peak
      if [ -n "$empty" ]; then
        read -r wall cpu peak < <(run_op "$name" "$empty" "$key")
        walls[${name}0]+="$wall "
        cpus[${name}0]+="$cpu "
      fi
    done
  done
  for name in "${!walls[@]}"; do
    # shellcheck disable=SC2086
    result[$label,$name,wall]=$(median ${walls[$name]})
    # shellcheck disable=SC2086
    result[$label,$name,cpu]=$(median ${cpus[$name]})
  done
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.3f", a / b; else print "-" }'; }
per1000() { awk -v t="$1" -v s="$2" -v n="$3" 'BEGIN { printf "%.2f", (t - s) * 1000 / n }'; }

echo "kh-cli: $KHCLI"
echo "keepassxc-cli: $(keepassxc-cli --version) (AES-KDF set for ${KPX_DECRYPTION_MS} ms)"
echo "machine: $(nproc) cores, $(awk '/MemTotal/ { printf "%.0f GiB", $2 / 1048576 }' /proc/meminfo), $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')"
echo "date: $(date -u '+%Y-%m-%d %H:%M UTC'); medians of $RUNS runs in ms: processor time (user + system), wall time"
echo

printf '%s\n' "$PW" >"$work/pw"
build_files "$work/empty" 0
measure empty "$work/empty" 1
# GNU time counts in steps of 10 ms, so the start-up is timed over STARTS runs at once.
STARTS=${STARTS:-50}
read -r wall cpu peak < <(timed bash -c 'for ((i = 0; i < $1; i++)); do "$0" generate -n 1 || exit; done' \
  "$KHCLI" "$STARTS")
echo "kh-cli start-up without the key derivation (generate -n 1, mean of $STARTS):" \
  "cpu $(awk -v t="$cpu" -v n="$STARTS" 'BEGIN { printf "%.1f", t / n }') ms," \
  "wall $(awk -v t="$wall" -v n="$STARTS" 'BEGIN { printf "%.1f", t / n }') ms"
echo "open with no account: kh-cli cpu ${result[empty,khopen,cpu]} ms, wall ${result[empty,khopen,wall]} ms;" \
  "keepassxc-cli cpu ${result[empty,kpxopen,cpu]} ms, wall ${result[empty,kpxopen,wall]} ms"
echo

row() { printf '%-8s %-12s %8s %8s %7s %9s %9s %9s %9s\n' "$@"; }
row accounts operation "kh cpu" "kpx cpu" ratio "kh/1000" "kpx/1000" "kh wall" "kpx wall"
for n in $SIZES; do
  build_files "$work/n$n" "$n"
  measure "n$n" "$work/n$n" "$n" "$work/empty"
  for op in search list open; do
    case $op in
      search) name=open+search ;;
      list) name=open+list ;;
      open) name="open only" ;;
    esac
    k=${result[n$n,kh$op,cpu]} p=${result[n$n,kpx$op,cpu]}
    row "$n" "$name" "$k" "$p" "$(ratio "$k" "$p")" \
      "$(per1000 "$k" "${result[n$n,kh${op}0,cpu]}" "$n")" "$(per1000 "$p" "${result[n$n,kpx${op}0,cpu]}" "$n")" \
      "${result[n$n,kh$op,wall]}" "${result[n$n,kpx$op,wall]}"
  done
  size=$(stat -c %s "$work/n$n.kh")
  echo "         .kh file $((size / 1024)) KiB, .kdbx file $(($(stat -c %s "$work/n$n.kdbx") / 1024)) KiB;" \
    "peak memory of open+list: kh-cli $((${result[n$n,khlist,peak]} / 1024)) MiB" \
    "(target 3 x file + 64 MiB = $((3 * size / 1048576 + 64)) MiB), keepassxc-cli $((${result[n$n,kpxlist,peak]} / 1024)) MiB"
  rm -f "$work/n$n".*
done
echo
echo "kh/1000, kpx/1000: processor ms per 1,000 accounts, the same operation on a file with no account subtracted"
echo "(each run of an operation is followed by one on the empty file; the medians of both are subtracted)."
