#!/usr/bin/env bash
# zmrpack as a script meets it: figures, not pass/fail (see bench/README.md).
#
#   build:  `zmrpack build` of 256 patches of 4 MiB (1 GiB) against `cat` of the same patches
#           into one file; wall time and peak resident memory, median of the rounds.
#   list:   peak memory of `zmrpack list` on packages of 1,000 and 4,194,304 pictures, and the
#           time of listing 4,194,304 pictures against `cat` of the same file to /dev/null.
#
# Files go to BENCH_DIR (default /dev/shm, a tmpfs, else TMPDIR) and are removed at the end.
# ZMRPACK names the program (default: the one built beside this script); ROUNDS the rounds.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
zmrpack=${ZMRPACK:-$here/../src/cli/zmrpack}
rounds=${ROUNDS:-5}
base=${BENCH_DIR:-/dev/shm}
[ -d "$base" ] && [ -w "$base" ] || base=${TMPDIR:-/tmp}
command -v /usr/bin/time >/dev/null || { echo "needs /usr/bin/time (Debian package time)" >&2; exit 1; }

work=$(mktemp -d "$base/bench_zmrpack.XXXXXX")
trap 'rm -rf "$work"' EXIT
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
     "build / cat = $(awk -v a="$build_s" -v b="$cat_s" 'BEGIN { printf "%.2f", a / b }')"
rm -f out.cat out.zmr p*.wlt data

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
done
