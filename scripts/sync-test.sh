#!/usr/bin/env bash
# A password file on a folder that two real Syncthing instances share, edited on both
# computers while they are apart: Syncthing leaves a conflict copy, kh-cli merges it in,
# and both computers must end with every edit of both sides.
#
# The laptop (A) creates vault.kh with three accounts. While the desktop's (B) Syncthing
# is stopped, the laptop gives X a new secret code and deletes Z; a little later the
# desktop gives X a new address and adds Y. When the desktop's Syncthing starts again, its
# version, the later one, wins and the laptop's becomes the conflict copy. Where the copy
# appeared, `kh-cli merge vault.kh COPY` merges it and the copy is deleted, as Keyhold
# does; both sides must then hold X with both edits, Y, W unchanged and no Z, and list Z
# among their deleted accounts.
#
#   scripts/sync-test.sh [KH_CLI]      (default build/bin/kh-cli)
#
# Both instances run on 127.0.0.1 only, each with its own home folder in a temporary
# folder, ports picked free at run time and an API key of this run; discovery, relays,
# NAT traversal, STUN, crash and usage reporting and upgrades are off, so nothing
# leaves the machine. They are stopped by their process IDs when the script ends,
# however it ends. Every wait polls Syncthing's REST API or the folders under a deadline.
set -euo pipefail
shopt -s inherit_errexit
cd "$(dirname "$0")/.."

kh_cli=$(realpath "${1:-build/bin/kh-cli}")
[ -x "$kh_cli" ] || { echo "sync-test: no kh-cli at $kh_cli (build it first)" >&2; exit 1; }
command -v syncthing >/dev/null || { echo "sync-test: syncthing is missing (scripts/deps.sh installs it)" >&2; exit 1; }

# Seconds allowed for each wait; generous, for a loaded 2-core machine.
deadline=${KEYHOLD_SYNC_WAIT:-90}
poll=0.3
folder_id=vault
master='sync test master 1'
sides=(A B)
declare -A name=([A]=laptop [B]=desktop) peer=([A]=B [B]=A)
declare -A home dir gui_port sync_port api_key device pid

began=$SECONDS
scratch=$(mktemp -d "${TMPDIR:-/tmp}/kh-sync-test.XXXXXX")

say() { printf -- "-- %3ss %s\n" "$((SECONDS - began))" "$*"; }

# The end of each instance's log, for a failure.
show_logs() {
  local side
  for side in "${sides[@]}"; do
    [ -f "${home[$side]:-/nonexistent}/syncthing.log" ] || continue
    echo "---- syncthing ${name[$side]} ($side), last lines of its log:"
    grep -v 'INFO: Running database migration' "${home[$side]}/syncthing.log" | tail -n 40
    if [ -n "${pid[$side]:-}" ] && kill -0 "${pid[$side]}" 2>/dev/null; then
      echo "---- its folder: $(api "$side" GET "/rest/db/status?folder=$folder_id" 2>/dev/null |
        jq -c '{state, needTotalItems, pullErrors, localFiles, globalFiles, inSyncFiles, errors}' 2>/dev/null)"
      echo "---- its files:"
      listing "$side" 2>/dev/null | sed 's/^/     /'
    fi
  done
}

# The reason, both instances' logs, and the reason again as the last line.
fail() {
  echo "sync-test: $*" >&2
  show_logs >&2
  echo "sync-test: failed: $*" >&2
  exit 1
}

# `syncthing serve` is a monitor process that runs Syncthing itself as its child; a TERM to
# the monitor stops both. A monitor still there after ten seconds is killed with its
# children, by their process IDs, while it still holds them (so no ID is someone else's).
stop_one() {
  local side=$1 p=${pid[$1]:-} children
  [ -n "$p" ] || return 0
  kill -TERM "$p" 2>/dev/null || true
  for _ in $(seq 1 50); do
    kill -0 "$p" 2>/dev/null || break
    sleep 0.2
  done
  if kill -0 "$p" 2>/dev/null; then
    children=$(ps -o pid= --ppid "$p" 2>/dev/null || true)
    # shellcheck disable=SC2086
    kill -KILL $children "$p" 2>/dev/null || true
  fi
  wait "$p" 2>/dev/null || true
  pid[$side]=
}

stop_instances() {
  local side
  for side in "${sides[@]}"; do stop_one "$side"; done
}

cleanup() {
  stop_instances
  rm -rf "$scratch"
}
trap cleanup EXIT
trap 'echo "sync-test: stopped by a signal" >&2; show_logs >&2; exit 143' TERM INT HUP

# Nothing listens on the port (tcp, 127.0.0.1).
port_free() { ! (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

# Four distinct free ports below the kernel's range for outgoing connections.
pick_ports() {
  local taken=() side kind p
  for side in "${sides[@]}"; do
    for kind in gui sync; do
      while :; do
        p=$((20000 + RANDOM % 12000))
        [[ " ${taken[*]} " == *" $p "* ]] && continue
        port_free "$p" && break
      done
      taken+=("$p")
      if [ "$kind" = gui ]; then gui_port[$side]=$p; else sync_port[$side]=$p; fi
    done
  done
}

# curl against one instance's REST API; prints the body. The key comes from a file of the
# private scratch folder, never from a command line that ps shows.
api() {
  local side=$1 method=$2 path=$3
  curl -fsS --max-time 20 -X "$method" -H "@${home[$side]}/api-header" \
    "http://127.0.0.1:${gui_port[$side]}$path"
}

# Every instance that was started and not stopped still runs.
both_running() {
  local side
  for side in "${sides[@]}"; do
    [ -z "${pid[$side]:-}" ] || kill -0 "${pid[$side]}" 2>/dev/null ||
      fail "syncthing ${name[$side]} ($side) ended by itself"
  done
}

# wait_until SECONDS WHAT COMMAND...: polls COMMAND until it succeeds.
wait_until() {
  local seconds=$1 what=$2 start=$SECONDS
  shift 2
  until "$@"; do
    both_running
    [ $((SECONDS - start)) -lt "$seconds" ] || fail "no $what after ${seconds}s"
    sleep "$poll"
  done
}

# Generates each side's keys, then writes its whole configuration before its first start,
# so that no default (discovery, relays, reporting) is ever in force. A folder element
# takes no defaults: what it leaves out is zero (maxConflicts 0 would drop the losing
# version of a conflict instead of keeping a copy), so it names what matters.
configure() {
  local side out
  for side in "${sides[@]}"; do
    home[$side]=$scratch/${name[$side]}/syncthing
    dir[$side]=$scratch/${name[$side]}/folder
    mkdir -p "${home[$side]}" "${dir[$side]}/.stfolder"
    out=$(HOME=$scratch syncthing generate --home="${home[$side]}" --no-default-folder --skip-port-probing 2>&1) ||
      { echo "$out"; fail "syncthing generate failed for ${name[$side]}"; }
    device[$side]=$(sed -n 's/.*Device ID: *\([A-Z0-9-]*\).*/\1/p' <<<"$out" | head -n 1)
    [ -n "${device[$side]}" ] || { echo "$out"; fail "no device ID from syncthing generate"; }
    api_key[$side]=$(head -c 24 /dev/urandom | base64 | tr -d '/+=')
    echo "X-API-Key: ${api_key[$side]}" >"${home[$side]}/api-header"
  done
}

write_config() {
  local side=$1 other=${peer[$1]} version devices='' s
  version=$(sed -n 's/.*<configuration version="\([0-9]*\)".*/\1/p' "${home[$side]}/config.xml" | head -n 1)
  [ -n "$version" ] || fail "no configuration version in ${home[$side]}/config.xml"
  for s in A B; do
    devices+="
    <device id=\"${device[$s]}\" name=\"${name[$s]}\" compression=\"metadata\" introducer=\"false\">
        <address>tcp://127.0.0.1:${sync_port[$s]}</address>
        <paused>false</paused>
        <autoAcceptFolders>false</autoAcceptFolders>
    </device>"
  done
  cat >"${home[$side]}/config.xml" <<EOF
<configuration version="$version">
    <folder id="$folder_id" label="$folder_id" path="${dir[$side]}" type="sendreceive" rescanIntervalS="5" fsWatcherEnabled="true" fsWatcherDelayS="1" ignorePerms="false" autoNormalize="true">
        <filesystemType>basic</filesystemType>
        <device id="${device[$side]}"></device>
        <device id="${device[$other]}"></device>
        <minDiskFree unit="%">1</minDiskFree>
        <maxConflicts>10</maxConflicts>
        <markerName>.stfolder</markerName>
    </folder>$devices
    <gui enabled="true" tls="false" debugging="false">
        <address>127.0.0.1:${gui_port[$side]}</address>
        <apikey>${api_key[$side]}</apikey>
    </gui>
    <options>
        <listenAddress>tcp://127.0.0.1:${sync_port[$side]}</listenAddress>
        <globalAnnounceEnabled>false</globalAnnounceEnabled>
        <localAnnounceEnabled>false</localAnnounceEnabled>
        <relaysEnabled>false</relaysEnabled>
        <natEnabled>false</natEnabled>
        <stunKeepaliveStartS>0</stunKeepaliveStartS>
        <announceLANAddresses>false</announceLANAddresses>
        <urAccepted>-1</urAccepted>
        <crashReportingEnabled>false</crashReportingEnabled>
        <autoUpgradeIntervalH>0</autoUpgradeIntervalH>
        <startBrowser>false</startBrowser>
        <restartOnWakeup>false</restartOnWakeup>
        <reconnectionIntervalS>5</reconnectionIntervalS>
    </options>
</configuration>
EOF
}

pinged() { [ "$(api "$1" GET /rest/system/ping 2>/dev/null | jq -r .ping 2>/dev/null)" = pong ]; }

# connected SIDE true|false: what SIDE says of its connection to the other.
connected() {
  local side=$1 want=$2 got
  got=$(api "$side" GET /rest/system/connections 2>/dev/null |
        jq -r --arg id "${device[${peer[$side]}]}" '.connections[$id].connected // false' 2>/dev/null) || return 1
  [ "$got" = "$want" ]
}
both_connected() { connected A true && connected B true; }

start_one() {
  local side=$1
  HOME=$scratch STNODEFAULTFOLDER=1 STNOUPGRADE=1 STNORESTART=1 \
    syncthing serve --home="${home[$side]}" --no-browser --no-restart --no-upgrade --no-default-folder \
      --logflags=3 >"${home[$side]}/syncthing.log" 2>&1 &
  pid[$side]=$!
}

# Starts both and waits for their APIs and their connection; a port taken meanwhile by
# someone else makes an instance end, and the start is tried again on fresh ports.
start_instances() {
  local attempt side ready
  for attempt in 1 2 3; do
    pick_ports
    for side in "${sides[@]}"; do write_config "$side"; done
    for side in "${sides[@]}"; do start_one "$side"; done
    ready=1
    local start=$SECONDS
    until pinged A && pinged B; do
      for side in "${sides[@]}"; do kill -0 "${pid[$side]}" 2>/dev/null || ready=0; done
      [ "$ready" -eq 1 ] || break
      [ $((SECONDS - start)) -lt "$deadline" ] || fail "the REST APIs did not answer after ${deadline}s"
      sleep "$poll"
    done
    [ "$ready" -eq 1 ] && return 0
    echo "   an instance ended while starting (attempt $attempt); its log:"
    show_logs | tail -n 20
    stop_instances
  done
  fail "syncthing did not start in three attempts"
}

# Every listener an instance runs is the loopback address given it.
check_loopback_only() {
  local side status listeners options folder
  for side in "${sides[@]}"; do
    status=$(api "$side" GET /rest/system/status) || fail "no status from ${name[$side]}"
    listeners=$(jq -r '.connectionServiceStatus | keys | join(" ")' <<<"$status")
    [ "$listeners" = "tcp://127.0.0.1:${sync_port[$side]}" ] ||
      fail "${name[$side]} listens on '$listeners', not only tcp://127.0.0.1:${sync_port[$side]}"
    [ "$(jq -r '.connectionServiceStatus[].error // empty' <<<"$status")" = "" ] ||
      fail "${name[$side]} cannot listen: $(jq -c .connectionServiceStatus <<<"$status")"
    options=$(api "$side" GET /rest/config/options) || fail "no options from ${name[$side]}"
    [ "$(jq -c --arg listen "tcp://127.0.0.1:${sync_port[$side]}" '[.listenAddresses == [$listen],
          .globalAnnounceEnabled, .localAnnounceEnabled, .relaysEnabled, .natEnabled, .crashReportingEnabled,
          .urAccepted, .autoUpgradeIntervalH, .stunKeepaliveStartS]' <<<"$options")" = '[true,false,false,false,false,false,-1,0,0]' ] ||
      fail "${name[$side]} runs with other options than written: $options"
    folder=$(api "$side" GET "/rest/config/folders/$folder_id") || fail "no folder from ${name[$side]}"
    [ "$(jq -c '[.type, .fsWatcherEnabled, .rescanIntervalS, .maxConflicts, (.devices | length)]' <<<"$folder")" = \
      '["sendreceive",true,5,10,2]' ] || fail "${name[$side]} shares another folder than written: $folder"
  done
}

# The folder's files with their hashes, Syncthing's own marker and temporaries left out.
listing() {
  (cd "${dir[$1]}" && find . -path ./.stfolder -prune -o -type f ! -name '.syncthing.*' -print0 |
     sort -z | xargs -0 -r sha256sum)
}

# SIDE has scanned, pulled and sent everything and the other side has it all.
settled() {
  local side=$1 status completion
  status=$(api "$side" GET "/rest/db/status?folder=$folder_id" 2>/dev/null) || return 1
  completion=$(api "$side" GET "/rest/db/completion?folder=$folder_id&device=${device[${peer[$side]}]}" 2>/dev/null) || return 1
  [ "$(jq -r '.state == "idle" and .needTotalItems == 0 and .pullErrors == 0' <<<"$status")" = true ] &&
    [ "$(jq -r '.completion == 100 and .needItems == 0' <<<"$completion")" = true ]
}

# Both folders hold the same files, byte for byte, and Syncthing has nothing left to do.
agree() {
  [ -f "${dir[A]}/vault.kh" ] && [ "$(listing A)" = "$(listing B)" ] && settled A && settled B &&
    [ "$(listing A)" = "$(listing B)" ]
}

conflict_copies() {
  find "${dir[$1]}" -maxdepth 1 -type f -name 'vault.sync-conflict-*.kh' -printf '%f\n' | sort
}

# kh SIDE [LINE...] -- ARGS...: kh-cli on SIDE's copy, the master password and LINEs on
# standard input.
kh() {
  local side=$1 lines=("$master")
  shift
  while [ "$1" != -- ]; do lines+=("$1"); shift; done
  shift
  (cd "${dir[$side]}" && printf '%s\n' "${lines[@]}" | "$kh_cli" "$@") ||
    fail "kh-cli $1 failed on the ${name[$side]}"
}

# The ID that ls gives the account of this kind, name and description.
id_of() {
  local side=$1 file=$2 kind=$3 account=$4 description=$5 found
  found=$(kh "$side" -- ls "$file" | awk -F'\t' -v k="$kind" -v n="$account" -v d="$description" \
          '$2 == k && $3 == n && $4 == d { print $1 }')
  [ "$(wc -w <<<"$found")" -eq 1 ] || fail "${name[$side]}: not one account $kind/$account/$description in $file (IDs: '$found')"
  echo "$found"
}

# Every account of a file, secrets included, in a fixed order and without the IDs (which
# follow the order of the file): what "nothing else changed" compares.
accounts() {
  local side=$1 file=$2 id kind account description
  kh "$side" -- ls "$file" | LC_ALL=C sort -t $'\t' -k2,2 -k3,3 -k4,4 |
    while IFS=$'\t' read -r id kind account description; do
      echo "== $kind / $account / $description"
      kh "$side" -- show "$file" "$id" --show-secret </dev/null | grep -v '^ID: '
    done
}

# edit_block TEXT HEAD PREFIX LINE: accounts' output with the line that starts with PREFIX,
# in the block of the account HEAD, replaced by LINE.
edit_block() {
  awk -v head="== $2" -v prefix="$3" -v line="$4" \
    '/^== / { on = ($0 == head) } on && index($0, prefix) == 1 { $0 = line } { print }' <<<"$1"
}

# drop_block TEXT HEAD: accounts' output without the account HEAD.
drop_block() {
  awk -v head="== $2" '/^== / { on = ($0 == head) } !on' <<<"$1"
}

has_block() { grep -qxF "== $2" <<<"$1"; }

# expect WHAT EXPECTED FOUND: fails with the difference unless they are equal.
expect() {
  [ "$2" = "$3" ] && return 0
  echo "sync-test: what differs:" >&2
  diff -u --label expected --label found <(echo "$2") <(echo "$3") >&2 || true
  fail "$1"
}

# The accounts X (changed on both sides), W (unchanged), Z (deleted on the laptop) and
# Y (added on the desktop).
x_kind=WebSites x_name=alice x_description='Web mail'
x_url_old=https://mail.example.com x_url_new=https://webmail.example.org
x_secret_old='old secret code 1' x_secret_new='new secret code 2'
w_kind=Banks w_name=bob w_description='Savings'
z_kind=Forums z_name=carol z_description='Old forum'
y_kind=WebSites y_name=dave y_description='Shop'

say "two Syncthing instances on 127.0.0.1 ($(syncthing --version | awk '{print $2}'))"
configure
start_instances
check_loopback_only
say "laptop (A) sync ${sync_port[A]}, API ${gui_port[A]}; desktop (B) sync ${sync_port[B]}, API ${gui_port[B]}"
wait_until "$deadline" "connection between the two instances" both_connected

say "laptop: vault.kh with three accounts"
kh A "$master" -- create vault.kh >/dev/null
kh A "$x_secret_old" -- add vault.kh --kind "$x_kind" --name "$x_name" --description "$x_description" \
  --url "$x_url_old" --prompt secret-code >/dev/null
kh A -- add vault.kh --kind "$w_kind" --name "$w_name" --description "$w_description" \
  --notes "account 12345" --generate 16 >/dev/null
kh A -- add vault.kh --kind "$z_kind" --name "$z_name" --description "$z_description" \
  --url https://forum.example.net --generate 12 >/dev/null
wait_until "$deadline" "identical vault.kh on the desktop" agree
base=$(accounts A vault.kh)
[ "$(grep -c '^== ' <<<"$base")" -eq 3 ] || { echo "$base"; fail "the new file does not hold three accounts"; }

# Apart: the desktop's Syncthing stops, as when the desktop is off or offline. Pausing the
# devices instead keeps both running, but Syncthing dials a resumed device only at its
# next connection round, up to a minute later; a start dials at once.
say "apart: the desktop's Syncthing stops"
stop_one B
wait_until "$deadline" "disconnection on the laptop" connected A false

say "laptop: a new secret code on $x_name, $z_name deleted"
x_id=$(id_of A vault.kh "$x_kind" "$x_name" "$x_description")
kh A "$x_secret_new" -- edit vault.kh "$x_id" --prompt secret-code >/dev/null
z_id=$(id_of A vault.kh "$z_kind" "$z_name" "$z_description")
kh A -- rm vault.kh "$z_id" >/dev/null
laptop=$(accounts A vault.kh)
api A POST "/rest/db/scan?folder=$folder_id" >/dev/null || fail "the laptop's scan failed"

say "desktop, a little later: a new address on $x_name, $y_name added"
x_id=$(id_of B vault.kh "$x_kind" "$x_name" "$x_description")
kh B -- edit vault.kh "$x_id" --url "$x_url_new" >/dev/null
kh B -- add vault.kh --kind "$y_kind" --name "$y_name" --description "$y_description" \
  --url https://shop.example.com --generate 20 >/dev/null
desktop=$(accounts B vault.kh)

x_head="$x_kind / $x_name / $x_description"
y_head="$y_kind / $y_name / $y_description"
z_head="$z_kind / $z_name / $z_description"
with_secret() { edit_block "$1" "$x_head" 'Secret code: ' "Secret code: $x_secret_new"; }
with_url() { edit_block "$1" "$x_head" 'Website url: ' "Website url: $x_url_new"; }
# The harness's own grip on the fields: each side changed exactly what it meant to.
if [ "$(with_secret "$base")" = "$base" ] || [ "$(with_url "$base")" = "$base" ]; then
  fail "no 'Secret code:' or 'Website url:' line in $x_name's account: $(drop_block "$base" "$z_head")"
fi
expect "the laptop's copy is not the base with a new secret code and without $z_name" \
  "$(drop_block "$(with_secret "$base")" "$z_head")" "$laptop"
has_block "$desktop" "$y_head" || fail "the desktop's copy has no $y_name"
expect "the desktop's copy is not the base with a new address and $y_name" \
  "$(with_url "$base")" "$(drop_block "$desktop" "$y_head")"
# After the merge: both edits of X, W as it was, Y as the desktop added it, no Z.
expected=$(drop_block "$(with_secret "$desktop")" "$z_head")

# Its first scan finds the change before it pulls anything.
say "together again: the desktop's Syncthing starts"
start_one B
wait_until "$deadline" "answer from the desktop's REST API" pinged B
wait_until "$deadline" "connection after the desktop's start" both_connected

merge_side=
conflict_and_agreement() {
  local side
  if [ -z "$merge_side" ]; then
    for side in "${sides[@]}"; do
      [ -n "$(conflict_copies "$side")" ] && { merge_side=$side; break; }
    done
  fi
  [ -n "$merge_side" ] && agree
}
wait_until "$deadline" "conflict copy with both sides agreeing" conflict_and_agreement
copy=$(conflict_copies "$merge_side")
[ "$(wc -l <<<"$copy")" -eq 1 ] || fail "more than one conflict copy on the ${name[$merge_side]}: $copy"
say "conflict copy on the ${name[$merge_side]} first: $copy"

say "${name[$merge_side]}: kh-cli merge vault.kh $copy"
merged=$(kh "$merge_side" "$master" -- merge vault.kh "$copy") || { echo "$merged"; fail "kh-cli merge failed"; }
while IFS= read -r line; do echo "   $line"; done <<<"$merged"
rm -- "${dir[$merge_side]}/$copy"
merged_sum=$(sha256sum <"${dir[$merge_side]}/vault.kh")
merged_arrived() {
  local side
  for side in "${sides[@]}"; do
    [ "$(sha256sum <"${dir[$side]}/vault.kh")" = "$merged_sum" ] && [ -z "$(conflict_copies "$side")" ] || return 1
  done
  agree
}
wait_until "$deadline" "merged vault.kh without a conflict copy on both sides" merged_arrived
say "the merged vault.kh on both sides, the conflict copy gone from both"

expect "the folders do not hold vault.kh alone" "./vault.kh" "$(listing A | awk '{ print $2 }')"
for side in "${sides[@]}"; do
  expect "the ${name[$side]}'s accounts after the merge are not both sides' edits" "$expected" "$(accounts "$side" vault.kh)"
  deleted=$(kh "$side" -- deleted vault.kh) || fail "kh-cli deleted failed on the ${name[$side]}"
  grep -qF "$z_name" <<<"$deleted" || { echo "$deleted"; fail "the ${name[$side]}'s kh-cli deleted does not list $z_name"; }
done
say "both sides hold $x_name's new secret code and address, $y_name, and no $z_name"
