# The files' own dates: the guide was replaced after it was listed, the
# others are older than their entries.
touch -d '2026-06-01 10:00' FILES/BBSGUIDE.ZIP
touch -d '2026-02-01 10:00' FILES/DOOM.GIF
touch -d '2026-01-01 10:00' FILES/OLDER.TXT
touch -d '2026-06-10 10:00' FILES/NEWFILE.ZIP
