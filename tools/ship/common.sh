# Sourced by tools/check-ship: reporting, and the checks of one installed tree.

pass() { echo "ok    $*"; }
fail() {
  echo "FAIL  $*"
  failures=$((failures + 1))
}
# Passes when the command succeeds; otherwise fails and shows its output.
check() {
  local what=$1 out
  shift
  if out=$("$@" 2>&1); then pass "$what"; else fail "$what" && echo "$out"; fi
}
# Passes when the command prints nothing (on either stream).
check_silent() {
  local what=$1 out
  shift
  out=$("$@" 2>&1) || true
  if [ -z "$out" ]; then pass "$what"; else fail "$what" && echo "$out"; fi
}
# The environment of a user at a shell, not of a make recipe.
plain() { env -u MAKELEVEL -u MAKEFLAGS -u MFLAGS "$@"; }

programs=(dbfpeek dbfpeek-open)

# Every file an installation holds, relative to its prefix. SUFFIX is ".gz"
# where the pages and the changelog are compressed.
expected_files() {
  local tree=$1 suffix=$2 p f
  {
    for p in "${programs[@]}"; do
      echo "bin/$p"
      echo "share/man/man1/$p.1$suffix"
      echo "share/bash-completion/completions/$p"
    done
    echo share/applications/dbfpeek.desktop
    echo share/doc/dbfpeek/README.md
    for f in "$tree"/docs/*.md; do echo "share/doc/dbfpeek/${f##*/}"; done
    echo share/doc/dbfpeek/copyright
    echo "share/doc/dbfpeek/changelog$suffix"
  } | sort
}
actual_files() { (cd "$1" && find . ! -type d | sed 's|^\./||' | sort); }

page_lint() { mandoc -T lint -W style "$1"; }
page_warnings() { LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$1" >/dev/null; }
page_groff() { zcat -f "$1" | groff -ww -z -t -man -Tutf8; }

check_page() {
  local what=$1 page=$2
  check_silent "mandoc -T lint: $what" page_lint "$page"
  check_silent "man --warnings -l: $what" page_warnings "$page"
  check_silent "groff -ww: $what" page_groff "$page"
}

# The desktop entry passes desktop-file-validate and opens .dbf files with
# dbfpeek-open in a terminal that stays open until Enter (--hold).
desktop_entry_fields() {
  local entry=$1 field
  for field in 'Exec=dbfpeek-open --hold %f' 'Terminal=true' 'MimeType=application/x-dbf;'; do
    grep -qxF "$field" "$entry" || { echo "no line $field" && return 1; }
  done
}
# The completion installed under each program's name is the one script, it
# parses, and it registers both programs.
completion_installed() {
  local dir=$1 tree=$2 p
  for p in "${programs[@]}"; do
    cmp "$tree/packaging/dbfpeek.bash-completion" "$dir/$p" || return 1
    bash -n "$dir/$p" || return 1
  done
  bash --norc --noprofile -c '. "$1" && complete -p dbfpeek dbfpeek-open' bash "$dir/dbfpeek" >/dev/null
}
# The installed dbfpeek-open finds the dbfpeek beside it and shows the table
# as dbfpeek shows it under its short name.
open_installed() {
  local bin=$1 tree=$2 expected actual
  expected=$(cd "$tree/examples" && printf 'yn' | env -i PATH=/nonexistent "$tree/build/dbfpeek" SALES.DBF | od -c)
  actual=$(printf 'yn' | env -i PATH=/nonexistent "$bin/dbfpeek-open" "$tree/examples/SALES.DBF" | od -c)
  [ "$expected" = "$actual" ] && "$bin/dbfpeek-open" --help | grep -q '^Usage: dbfpeek-open \[--hold\] \[--encoding NAME\] PATH'
}
copyright_expat() {
  grep -qx 'License: Expat' "$1" && grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$1"
}

# The files of an installation at ROOT (its prefix), and what they do.
check_tree() {
  local what=$1 root=$2 tree=$3 suffix=${4:-} p
  if diff <(expected_files "$tree" "$suffix") <(actual_files "$root") >"$work/tree.diff"; then
    pass "$what installs exactly the programs, their pages and completion, the desktop entry and the documents"
  else
    fail "$what: installed files differ from the expected ones:"
    cat "$work/tree.diff"
  fi
  for p in "${programs[@]}"; do check_page "$what: $p.1$suffix" "$root/share/man/man1/$p.1$suffix"; done
  check_silent "$what: desktop-file-validate" desktop-file-validate "$root/share/applications/dbfpeek.desktop"
  check "$what: the desktop entry opens application/x-dbf with dbfpeek-open in a terminal" \
    desktop_entry_fields "$root/share/applications/dbfpeek.desktop"
  check "$what: the bash completion of both programs" \
    completion_installed "$root/share/bash-completion/completions" "$tree"
  check "$what: dbfpeek-open runs the dbfpeek beside it" open_installed "$root/bin" "$tree"
  check "$what: the copyright file is the Expat licence in Debian's format" \
    copyright_expat "$root/share/doc/dbfpeek/copyright"
}
