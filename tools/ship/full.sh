# Sourced by tools/check-ship: the full checks, from a clean clone.

# Every build type with GCC and Clang, built and tested without a warning.
build_matrix() {
  local clone=$1 cxx type dir
  for cxx in g++ clang++; do
    for type in Release Debug RelWithDebInfo MinSizeRel; do
      dir=$work/build-$cxx-$type
      if cmake -S "$clone" -B "$dir" -DCMAKE_BUILD_TYPE=$type -DCMAKE_CXX_COMPILER=$cxx >"$dir.log" 2>&1 &&
        cmake --build "$dir" -j "$jobs" >>"$dir.log" 2>&1 &&
        (cd "$dir" && ctest -j "$jobs" >>"$dir.log" 2>&1); then
        if grep -q 'warning' "$dir.log"; then
          fail "$cxx $type: built and tested, with warnings:" && grep 'warning' "$dir.log"
        else
          pass "$cxx $type: built and tested, no warning"
        fi
      else
        fail "$cxx $type: failed" && tail -30 "$dir.log"
      fi
    done
  done
}

# What `dpkg -i` puts on the system works from there, and `dpkg -r` takes all of it away.
dbfpeek_from_path() {
  local clone=$1 from_path
  from_path=$(cd "$clone" && printf 'yn' | dbfpeek examples/SALES.DBF | od -c)
  [ "$from_path" = "$(cd "$clone" && printf 'yn' | build/dbfpeek examples/SALES.DBF | od -c)" ] &&
    (cd "$clone" && printf 'yn' | dbfpeek examples/SALES.DBF | grep -q 'John Smith')
}
pages_from_man() {
  local p
  for p in "${programs[@]}"; do
    [ "$(man -w "$p")" = "/usr/share/man/man1/$p.1.gz" ] || return 1
    MANWIDTH=80 man "$p" 2>/dev/null | grep -q "$p - " || return 1
  done
}
# bash-completion loads the programs' completion from where the package put it.
# (_completion_loader returns 124, "try again", once it has loaded one.)
completion_from_system() {
  bash --norc --noprofile -c '. /usr/share/bash-completion/bash_completion
    _completion_loader dbfpeek; _completion_loader dbfpeek-open
    complete -p dbfpeek dbfpeek-open' | grep -c ' -F _dbfpeek_tables ' | grep -qx 2
}
system_install() {
  local clone=$1 deb files p
  deb=$(ls "$clone"/build-deb/dbfpeek_*.deb)
  if dpkg-query -W -f='${Status}' dbfpeek 2>/dev/null | grep -q 'ok installed'; then
    fail "dbfpeek is installed already; dpkg -i left out"
    return
  fi
  files=$(dpkg-deb -c "$deb" | awk '{print substr($6, 2)}' | grep -v '/$')
  check "dpkg -i" dpkg -i "$deb"
  for p in "${programs[@]}"; do
    if [ "$(command -v "$p")" = "/usr/bin/$p" ]; then pass "$p is on PATH"; else fail "$p not on PATH"; fi
  done
  check "dbfpeek from PATH shows examples/SALES.DBF" dbfpeek_from_path "$clone"
  check "dbfpeek-open from PATH runs /usr/bin/dbfpeek" open_installed /usr/bin "$clone"
  check "man dbfpeek and man dbfpeek-open show the pages" pages_from_man
  for p in "${programs[@]}"; do check_page "the page installed by dpkg: $p" "/usr/share/man/man1/$p.1.gz"; done
  check "bash-completion loads the completion of both programs" completion_from_system
  check_silent "desktop-file-validate: the installed desktop entry" \
    desktop-file-validate /usr/share/applications/dbfpeek.desktop
  check "dpkg -r" dpkg -r dbfpeek
  local left="" f
  for f in $files /usr/share/doc/dbfpeek /usr/share/man/man1/dbfpeek.1.gz /usr/share/man/man1/dbfpeek-open.1.gz; do
    [ -e "$f" ] && left="$left $f"
  done
  if [ -z "$left" ]; then pass "dpkg -r removed every file"; else fail "dpkg -r left:$left"; fi
}

# `make run` as a user who cannot install packages: were the test stack
# asked for, the stand-ins for sudo, apt-get and dpkg-query would say so.
unprivileged_run() {
  local branch=$1 user=dbfpeek-tester home made_user="" tool
  if ! id "$user" >/dev/null 2>&1; then
    useradd -m "$user"
    made_user=yes
  fi
  home=$(getent passwd "$user" | cut -d: -f6)
  rm -rf "$home/dbfpeek"
  git clone -q -b "$branch" "$top" "$home/dbfpeek"
  mkdir -p "$home/bin"
  for tool in sudo apt-get apt dpkg-query; do
    printf '#!/bin/sh\necho "%s called" >>"$HOME/asked"; exit 1\n' "$tool" >"$home/bin/$tool"
    chmod +x "$home/bin/$tool"
  done
  rm -f "$home/asked"
  chown -R "$user:" "$home"
  if runuser -u "$user" -- env -i HOME="$home" PATH="$home/bin:/usr/bin:/bin" LANG=C.UTF-8 \
    sh -c 'cd "$HOME/dbfpeek" && make run </dev/null >"$HOME/run.out" 2>"$HOME/run.err"'; then
    local direct
    direct=$(runuser -u "$user" -- sh -c 'cd "$HOME/dbfpeek" && ./build/dbfpeek examples/SALES.DBF </dev/null' | od -c)
    # Standard error holds the one line that says a first build is under way.
    if [ "$(cat "$home/run.err")" = "dbfpeek: building the program (build/), a first build takes a while" ] &&
      [ ! -e "$home/asked" ] && [ "$(od -c <"$home/run.out")" = "$direct" ] &&
      grep -q 'BUILD_TESTING:BOOL=OFF' "$home/dbfpeek/build/CMakeCache.txt"; then
      pass "make run as $user: said it builds, built without the tests, nothing installed, only the program's output"
    else
      fail "make run as $user:" && cat "$home/run.err" "$home/asked" 2>/dev/null
    fi
  else
    fail "make run as $user failed:" && cat "$home/run.err"
  fi
  rm -rf "$home/dbfpeek" "$home/bin" "$home/run.out" "$home/run.err" "$home/asked"
  [ -z "$made_user" ] || userdel -r "$user" 2>/dev/null || true
}

full_checks() {
  local clone=$work/clone branch
  branch=$(git -C "$top" branch --show-current)
  git clone -q -b "$branch" "$top" "$clone"
  echo "--    clean clone of $branch at $(git -C "$clone" rev-parse --short HEAD)"
  build_matrix "$clone"

  # The quick checks on the clone, with its own build made as `make test` makes it.
  (cd "$clone" && plain make -s build >/dev/null) || fail "make build in the clone"
  quick_checks "$clone"
  cd "$clone"

  if [ "$(id -u)" -ne 0 ]; then
    echo "--    not root: dpkg -i and the unprivileged make run are left out"
    return
  fi
  system_install "$clone"
  unprivileged_run "$branch"
}
