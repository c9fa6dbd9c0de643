# The parameter-bound controls (part of libzel7a_widgets). None are built
# yet; the library is made once a part holds sources.
list(APPEND ZEL7A_PART_SOURCES)
