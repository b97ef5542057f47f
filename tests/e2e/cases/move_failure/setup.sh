# The first night indexes OLD.ZIP; tonight, 45 days later, it is due, but
# its offline path C:\GONE does not exist.
TZ=UTC faketime -f "2026-05-01 22:14:03" "$KOBRIX" --drive "C=$BOARD" 'C:\BBS\KOBRIX.CFG' \
  </dev/null >/dev/null
