# Shared by run_case.sh and bless.sh: prepares a case's board, runs kobrix on
# it and leaves the results in $WORK. Sourced; expects BINARY and CASE_DIR.

DEFAULT_DATE="2026-06-15 22:14:03"

prepare_and_run() {
  if ! command -v faketime >/dev/null; then
    echo "faketime is not installed (make deps installs it)" >&2
    exit 1
  fi
  BINARY=$(realpath "$BINARY")
  CASE_DIR=$(realpath "$CASE_DIR")
  WORK=$(mktemp -d "${TMPDIR:-/tmp}/kobrix-e2e.XXXXXX")
  BOARD="$WORK/board"
  mkdir -p "$BOARD"
  if [ -d "$CASE_DIR/board" ]; then cp -R "$CASE_DIR/board/." "$BOARD/"; fi

  local date="$DEFAULT_DATE"
  if [ -f "$CASE_DIR/date" ]; then date=$(head -n1 "$CASE_DIR/date"); fi
  # Every file of the board is dated with the run's date (a checkout gives
  # files the time of the checkout); setup.sh can change single files.
  local stamp=${date#@}
  find "$BOARD" -mindepth 1 -exec touch -h -d "$stamp" {} +

  local cwd="$BOARD"
  if [ -f "$CASE_DIR/cwd" ]; then cwd="$BOARD/$(head -n1 "$CASE_DIR/cwd")"; fi

  if [ -f "$CASE_DIR/setup.sh" ]; then
    (cd "$cwd" && BOARD="$BOARD" KOBRIX="$BINARY" bash "$CASE_DIR/setup.sh")
  fi

  local line
  line=$(tr '\n' ' ' <"$CASE_DIR/cmd")
  line=${line//\$BOARD/$BOARD}
  local -a args
  read -r -a args <<<"$line"

  set +e
  # NO_FAKE_STAT: the clock is faked, the files keep their own dates.
  (cd "$cwd" && TZ=UTC NO_FAKE_STAT=1 timeout 120 faketime -f "$date" "$BINARY" "${args[@]}" \
    </dev/null >"$WORK/screen.txt" 2>"$WORK/stderr.txt")
  EXIT_CODE=$?
  set -e
}
