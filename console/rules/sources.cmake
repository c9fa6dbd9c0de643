# The console rules (part of libzel7a_console): edit checks, dynamic ranges,
# change handlers, store and recall hooks. None are built yet.
list(APPEND ZEL7A_PART_SOURCES)
