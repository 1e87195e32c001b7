#!/usr/bin/env bash
# zmrpack as a script meets it: figures, not pass/fail (see bench/README.md).
#
#   build:    `zmrpack build` of 256 patches of 4 MiB (1 GiB) against `cat` of the same patches
#             into one file; wall time and peak resident memory, median of the rounds.
#   extract:  `zmrpack extract` of that package of 1 GiB, and of one of 65,535 pictures of
#             16 KiB, against `cat` of the package into one file; then `zmrpack build
#             --manifest` of the extracted manifest against `cat` of the extracted patches,
#             and for the 65,535 also `zmrpack build --patches-from` of a list of their
#             absolute names.
#   list:     peak memory of `zmrpack list` on packages of 1,000 and 4,194,304 pictures, and
#             the time of listing 4,194,304 pictures against `cat` of the same file to
#             /dev/null; the same for `zmrpack list --json`.
#   disk:     on a real disk, with the durability each side promises: `zmrpack extract` of
#             2,000 pictures of 16 KiB and of 64 pictures of 4 MiB against `tar -xf` of the
#             same files followed by `sync -f` of the folder; then `zmrpack build --manifest`
#             of the 2,000 extracted patches against `cat` of them into one file followed by
#             `sync -f`.
#
# Files go to BENCH_DIR (default /dev/shm, a tmpfs, else TMPDIR), those of the disk part to
# BENCH_DISK_DIR (default: the folder of this script, which a build puts on a disk), and are
# removed at the end. ZMRPACK names the program (default: the one built beside this script);
# ROUNDS the rounds; PARTS the parts to run, "memory disk" by default ("memory" is everything
# but the disk part).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
zmrpack=${ZMRPACK:-$here/../src/cli/zmrpack}
rounds=${ROUNDS:-5}
parts=${PARTS:-memory disk}
base=${BENCH_DIR:-/dev/shm}
[ -d "$base" ] && [ -w "$base" ] || base=${TMPDIR:-/tmp}
disk_base=${BENCH_DISK_DIR:-$here}
command -v /usr/bin/time >/dev/null || { echo "needs /usr/bin/time (Debian package time)" >&2; exit 1; }

work=$(mktemp -d "$base/bench_zmrpack.XXXXXX")
disk_work=$(mktemp -d "$disk_base/bench_zmrpack_disk.XXXXXX")
trap 'rm -rf "$work" "$disk_work"' EXIT
cd "$work"

# "seconds peak_KiB" of one run of the command; its standard output goes to $out.
measure() {
  local out=$1; shift
  /usr/bin/time -f '%e %M' -o timing "$@" >"$out"
  cat timing
}

# The median of the rounds of "seconds peak_KiB" lines on standard input.
median() {
  sort -n | awk '{ s[NR] = $1; m[NR] = $2 } END { i = int((NR + 1) / 2); print s[i], m[i] }'
}

ratio() {
  awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "n/a" }'
}

# A zmrpack command against another command (cat, unless $5 names it otherwise), given as the
# strings $3 and $4, ROUNDS times each, side by side, which one first taking turns; $1 names the
# figure, $2 is run before each round to remove the last round's outputs. Prints the medians
# and their ratio; the last round's outputs stay.
compare() {
  local name=$1 reset=$2 ours=$3 theirs=$4 label=${5:-cat}
  : >ours.times
  : >cat.times
  for ((r = 0; r < rounds; r++)); do
    eval "$reset"
    if ((r % 2 == 0)); then
      measure /dev/null bash -c "$ours" >>ours.times
      measure /dev/null bash -c "$theirs" >>cat.times
    else
      measure /dev/null bash -c "$theirs" >>cat.times
      measure /dev/null bash -c "$ours" >>ours.times
    fi
  done
  read -r ours_s ours_kib < <(median <ours.times)
  read -r cat_s cat_kib < <(median <cat.times)
  echo "$name: zmrpack ${ours_s} s, peak ${ours_kib} KiB; $label ${cat_s} s, peak ${cat_kib} KiB;" \
       "zmrpack / $label = $(ratio "$ours_s" "$cat_s")"
}

# A package of $1 pictures of $2 bytes of random data each, written by perl.
make_random_package() {
  perl -e '
    my ($n, $size) = @ARGV; my $offset = 32 + 16 * $n;
    binmode STDOUT;
    print pack("a4CCvVV", "WLTS", 1, 0, 0x8000, 0, $n);
    print pack("vvVVV", $_, 0x807F, $_, $offset + $_ * $size, $size) for 0 .. $n - 1;
    print "Korvel\xAE ZMR File";
    open(my $random, "<", "/dev/urandom") or die;
    binmode $random;
    for (1 .. $n) { read($random, my $data, $size) == $size or die; print $data; }' "$1" "$2"
}

# extract against tar -xf + sync -f of the same files, then build --manifest of what was
# extracted against cat + sync -f of the patches; $1 pictures of $2 bytes, named $3.
disk_round_trip() {
  local count=$1 size=$2 name=$3
  make_random_package "$count" "$size" >disk.zmr
  "$zmrpack" extract disk.zmr -d reference
  tar -cf reference.tar -C reference .
  rm -rf reference
  sync -f .
  compare "extract of $name on disk, against tar -xf + sync -f" 'rm -rf x t; sync -f .' \
          "$zmrpack extract disk.zmr -d x" "mkdir t && tar -xf reference.tar -C t && sync -f t" tar
  rm -rf t
  compare "build --manifest of $name on disk, against cat + sync -f" \
          'rm -f again.zmr x.cat; sync -f .' \
          "$zmrpack build --manifest x/manifest.json -o again.zmr" \
          "cat x/*.wlt >x.cat && sync -f x.cat"
  cmp disk.zmr again.zmr || { echo "build --manifest of $name differs" >&2; exit 1; }
  rm -rf x again.zmr x.cat disk.zmr reference.tar
  sync -f .
}

if [[ " $parts " == *" disk "* ]]; then
  (
    cd "$disk_work"
    echo "bench_zmrpack: disk files in $disk_work ($(stat -f -c %T .))"
    disk_round_trip 2000 $((16 << 10)) "2,000 pictures of 16 KiB"
    disk_round_trip 64 $((4 << 20)) "64 pictures of 4 MiB"
  )
fi
[[ " $parts " == *" memory "* ]] || exit 0

echo "bench_zmrpack: files in $work"

# 256 patches of 4 MiB: a 32-byte header with the patch's number, then random data.
head -c $((4 << 20)) /dev/urandom >data
for i in $(seq 0 255); do
  { printf '%016d%04x%012d' 0 "$i" 0; cat data; } >"p$i.wlt"
done
patches=(p*.wlt)

for ((r = 0; r < rounds; r++)); do
  rm -f out.cat out.zmr
  measure out.cat cat "${patches[@]}" >>cat.times
  measure /dev/null "$zmrpack" build -o out.zmr "${patches[@]}" >>build.times
done
read -r cat_s cat_kib < <(median <cat.times)
read -r build_s build_kib < <(median <build.times)
echo "build of 1 GiB: zmrpack build ${build_s} s, peak ${build_kib} KiB;" \
     "cat ${cat_s} s, peak ${cat_kib} KiB;" \
     "build / cat = $(ratio "$build_s" "$cat_s")"
rm -f out.cat p*.wlt data

# The system calls that a command makes, all its processes counted (strace -c -f), or
# nothing where strace is not installed.
system_calls() {
  command -v strace >/dev/null || return 0
  strace -c -f -o calls.txt "$@" >/dev/null
  awk '$NF == "total" { print $4 }' calls.txt
}

# The package of 256 pictures of 4 MiB just built, and one of 65,535 pictures of 16 KiB; with
# a fourth argument, the package's activity word, also build --patches-from of a list of the
# extracted patches' absolute names, one a line.
extract_and_rebuild() {
  local package=$1 name=$2 count=$3 activity=${4:-}
  compare "extract of $name" 'rm -rf x copy.zmr' \
          "$zmrpack extract $package -d x" "cat $package >copy.zmr"
  rm -f copy.zmr
  compare "build --manifest of $name" 'rm -f again.zmr x.cat' \
          "$zmrpack build --manifest x/manifest.json -o again.zmr" "cat x/*.wlt >x.cat"
  cmp "$package" again.zmr || { echo "build --manifest of $name differs" >&2; exit 1; }
  local ours theirs
  ours=$(system_calls "$zmrpack" build --manifest x/manifest.json -o again.zmr)
  theirs=$(system_calls bash -c "cat x/*.wlt >x.cat")
  if [ -n "$ours" ]; then
    echo "system calls per patch of build --manifest of $name:" \
         "zmrpack $(ratio "$ours" "$count"), cat $(ratio "$theirs" "$count") (strace -c -f)"
  fi
  if [ -n "$activity" ]; then
    find "$PWD/x" -name '*.wlt' | LC_ALL=C sort >names.txt
    local from_names="$zmrpack build --activity $activity --patches-from names.txt -o again.zmr"
    compare "build --patches-from of $name" 'rm -f again.zmr x.cat' "$from_names" \
            "cat x/*.wlt >x.cat"
    cmp "$package" again.zmr || { echo "build --patches-from of $name differs" >&2; exit 1; }
    ours=$(system_calls bash -c "$from_names")
    if [ -n "$ours" ]; then
      echo "system calls per patch of build --patches-from of $name:" \
           "zmrpack $(ratio "$ours" "$count"), cat $(ratio "$theirs" "$count") (strace -c -f)"
    fi
  fi
  rm -rf x again.zmr x.cat calls.txt names.txt
}
extract_and_rebuild out.zmr "1 GiB in 256 pictures" 256
rm -f out.zmr
perl -e '
  my ($n, $size) = (65535, 16 << 10); my $offset = 32 + 16 * $n;
  binmode STDOUT;
  print pack("a4CCvVV", "WLTS", 1, 0, 0x8000, 0, $n);
  print pack("vvVVV", $_, 0x807F, $_, $offset + $_ * $size, $size) for 0 .. $n - 1;
  print "Korvel\xAE ZMR File";
  my $data = join "", map { chr(int(rand(256))) } 1 .. $size;
  print $data for 1 .. $n;' >small.zmr
extract_and_rebuild small.zmr "1 GiB in 65,535 pictures" 65535 0x8000
rm -f small.zmr

# A valid package of N pictures of one byte each, written by perl: header, table, author,
# data.
make_package() {
  perl -e '
    my $n = shift; my $offset = 32 + 16 * $n;
    binmode STDOUT;
    print pack("a4CCvVV", "WLTS", 1, 0, 0, 0, $n);
    my $table = "";
    for my $i (0 .. $n - 1) {
      $table .= pack("vvVVV", $i & 0xFFFF, 0x807F, $i, $offset + $i, 1);
      if (length($table) >= 1 << 20) { print $table; $table = ""; }
    }
    print $table, "Korvel\xAE ZMR File";
    my $data = "x" x (1 << 20);
    for (my $left = $n; $left > 0; $left -= length($data)) {
      print substr($data, 0, $left < length($data) ? $left : length($data));
    }' "$1" >"$2"
}

for count in 1000 4194304; do
  make_package "$count" "list$count.zmr"
  : >"list$count.times"
  : >"cat$count.times"
  for ((r = 0; r < rounds; r++)); do
    measure /dev/null "$zmrpack" list "list$count.zmr" >>"list$count.times"
    measure /dev/null cat "list$count.zmr" >>"cat$count.times"
  done
  read -r list_s list_kib < <(median <"list$count.times")
  read -r cat_s cat_kib < <(median <"cat$count.times")
  echo "list of $count pictures: ${list_s} s, peak ${list_kib} KiB;" \
       "cat of the file to /dev/null ${cat_s} s, peak ${cat_kib} KiB"
  compare "list --json of $count pictures" ':' "$zmrpack list --json list$count.zmr >/dev/null" \
          "cat list$count.zmr >/dev/null"
done
