#include "wsl/wsl.hpp"

namespace corvella {

// POSIX sh only: the distribution may have nothing but dash or busybox. Every read may fail
// (processes end while we look); a failed read skips that process, never the whole list.
const std::string_view kWslProbeScript = R"SH(LC_ALL=C
export LC_ALL
P=${PROC_ROOT:-/proc}
tab=$(printf '\t')
cr=$(printf '\r')
nl='
'

# v = the first line of file $1; false when it cannot be read.
line() {
  v=
  { IFS= read -r v <"$1"; } 2>/dev/null || [ -n "$v" ]
}

# v = $1 with TAB, CR and LF as spaces: a field must never split or forge a line.
clean() {
  v=$1
  case $v in
  *"$tab"* | *"$cr"* | *"$nl"*) v=$(printf '%s' "$v" | tr '\011\012\015' '   ') ;;
  esac
}

# q = $1 as one shell word: bare when it is made of safe characters only, else single-quoted.
quote() {
  case $1 in
  '' | *[!A-Za-z0-9_./:=@%+,-]*)
    q=
    r=$1
    while :; do
      case $r in
      *\'*)
        q=$q${r%%\'*}"'\\''"
        r=${r#*\'}
        ;;
      *)
        q="'$q$r'"
        break
        ;;
      esac
    done
    ;;
  *) q=$1 ;;
  esac
}

# v = the command line of process directory $1 as shell source; empty when unreadable.
cmdline() {
  v=
  a=$(tr '\000\011\012\015' '\012   ' 2>/dev/null <"$1/cmdline" && echo x) || return 0
  a=${a%x}
  [ -n "$a" ] || return 0
  a=${a%"$nl"}
  w=
  while IFS= read -r arg; do
    quote "$arg"
    w=$w${w:+ }$q
  done <<EOF
$a
EOF
  v=$w
}

# v = the current directory of process directory $1; empty when unreadable.
cwdof() {
  v=$(cd "$1/cwd" 2>/dev/null && pwd -P && echo x) || v=
  v=${v%x}
  v=${v%"$nl"}
  clean "$v"
}

# s = the start time (field 22) of the stat file of directory $1, p = the parent id.
startof() {
  s=
  p=
  line "$1/stat" || return 1
  set -f
  set -- ${v##*) }
  set +f
  p=$2
  s=${20}
  case $s in '' | *[!0-9]*) return 1 ;; esac
}

up=
if line "$P/uptime"; then up=${v%% *}; fi
clean "$WSL_DISTRO_NAME"
printf 'D\t%s\n' "$v"
printf 'U\t%s\n' "$up"
for d in "$P"/[0-9]*; do
  line "$d/comm" || continue
  case $v in Relay\(*\)) ;; *) continue ;; esac
  r=${v#Relay\(}
  r=${r%\)}
  startof "$d" || continue
  start=$s
  line "$P/$p/comm" || continue
  [ "$v" = SessionLeader ] || continue
  case $r in '' | *[!0-9]*) continue ;; esac
  line "$P/$r/comm" || continue
  clean "$v"
  rname=$v
  best=
  bs=
  if line "$P/$r/task/$r/children"; then
    for c in $v; do
      startof "$P/$c" || continue
      if [ -z "$best" ] || [ "$s" -ge "$bs" ]; then
        best=$c
        bs=$s
      fi
    done
  fi
  cwdof "$P/$r"
  rcwd=$v
  cmdline "$P/$r"
  rcmd=$v
  ccwd=
  ccmd=
  if [ -n "$best" ]; then
    cwdof "$P/$best"
    ccwd=$v
    cmdline "$P/$best"
    ccmd=$v
  fi
  printf 'S\t%s\t%s\t%s\t%s\t%s\t%s\n' "$start" "$rname" "$rcwd" "$rcmd" "$ccwd" "$ccmd"
done
)SH";

}  // namespace corvella
