# Earlier nights of the board: a file enters the index on the night it first
# appears and keeps that day while it stays.
night() {
  TZ=UTC faketime -f "$1 22:14:03" "$KOBRIX" --drive "C=$BOARD" 'C:\BBS\KOBRIX.CFG' \
    </dev/null >/dev/null
}
arrive() {
  printf '%s\r\n' "$2" >"FILES/$1"
  touch -d "$3" "FILES/$1"
}
night 2026-05-01                                       # OLD, KEEP, NEW\A: 32 days tonight
arrive EDGE.ZIP 'exactly thirty days' 2026-05-03
night 2026-05-03                                       # 30 days: stays, 0 left
arrive SOON.ZIP 'seven days left' 2026-05-10
night 2026-05-10                                       # 7 left: in the bulletin
arrive LATER.ZIP 'eight days left' 2026-05-11
night 2026-05-11                                       # 8 left: not yet listed
