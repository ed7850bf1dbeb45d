# Sourced by tools/check-ship: installation, pages, package and `make run`, in
# TREE with its build in TREE/build.

# The package's control fields.
check_fields() {
  local deb=$1 version=$2 field value
  for field in Package:dbfpeek Version:"$version" Section:utils Priority:optional; do
    value=$(dpkg-deb -f "$deb" "${field%%:*}")
    if [ "$value" = "${field#*:}" ]; then pass "package ${field%%:*}: $value"; else fail "package ${field%%:*}: $value"; fi
  done
  for field in Maintainer Description Depends; do
    value=$(dpkg-deb -f "$deb" "$field")
    if [ -n "$value" ]; then pass "package $field: ${value%%$'\n'*}"; else fail "package $field is empty"; fi
  done
  case "$(dpkg-deb -f "$deb" Depends)" in
    *libc6*) pass "package Depends computed by dpkg-shlibdeps" ;;
    *) fail "package Depends lacks libc6" ;;
  esac
}

quick_checks() {
  local tree=$1
  cd "$tree"

  local version log_version
  version=$(sed -n 's/^ *VERSION \([0-9.]*\)$/\1/p' CMakeLists.txt | head -n 1)
  log_version=$(sed -n '1s/^dbfpeek (\([^)]*\)).*/\1/p' packaging/changelog)
  if [ "$version" = "$log_version" ]; then
    pass "packaging/changelog's newest entry is version $version"
  else
    fail "packaging/changelog's newest entry is $log_version, the project is $version"
  fi

  rm -rf "$work/prefix" "$work/dest"
  cmake --install build --prefix "$work/prefix" >/dev/null
  check_tree "cmake --install --prefix" "$work/prefix" "$tree"
  plain make -s install PREFIX=/opt/dbfpeek DESTDIR="$work/dest" >/dev/null
  check_tree "make install PREFIX DESTDIR" "$work/dest/opt/dbfpeek" "$tree"

  # `make run` shows the program's own output and nothing before it.
  local expected
  expected=$(build/dbfpeek examples/SALES.DBF </dev/null | od -c)
  if [ "$(plain make run </dev/null 2>&1 | od -c)" = "$expected" ]; then
    pass "make run writes the program's output and nothing else"
  else
    fail "make run writes more than the program's output"
  fi

  plain make -s deb >"$work/deb.log" 2>&1 || { fail "make deb" && cat "$work/deb.log"; return; }
  local deb
  deb=$(ls build-deb/dbfpeek_*.deb)
  check_fields "$deb" "$version"
  rm -rf "$work/deb"
  dpkg-deb -x "$deb" "$work/deb"
  check_tree "the package" "$work/deb/usr" "$tree" .gz
  check "lintian: no error or warning" lintian --fail-on error,warning "$deb"
}
