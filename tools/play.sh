#!/usr/bin/env bash
# play.sh BIN_DIR [OPTION...]
# Runs the game with those options. Unless they name a server, it gets one of its own for as long as it runs, on a free
# port and with the same --data and --content. Fails if either program does.
set -euo pipefail

bin=$1
shift
shared=()
previous=
for word; do
  case $word in
    --server | --server=* | --scene | --scene=* | --help | -h | --version) exec "$bin/island" "$@" ;;
    --data=* | --content=* | --clock-offset=*) shared+=("$word") ;;
  esac
  case $previous in --data | --content | --clock-offset) shared+=("$previous" "$word") ;; esac
  previous=$word
done

exec {greeting}< <(exec "$bin/island-server" --port 0 "${shared[@]}")
server=$!
trap 'kill "$server" 2>/dev/null || true' EXIT
read -r _ _ address <&"$greeting" || exit 1 # it has said why

status=0
"$bin/island" --server "$address" "$@" || status=$?
trap - EXIT
kill "$server" 2>/dev/null || true
wait "$server" || ((status != 0)) || status=1
exit "$status"
