# Makevars for the AddressSanitizer + UndefinedBehaviorSanitizer build of the
# package (used through R_MAKEVARS_USER by .ci/sanitize.sh).  Every UB report
# aborts, so that it fails the run.
SAN = -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined
CXXFLAGS = -g -O1 $(SAN)
CXX17FLAGS = -g -O1 $(SAN)
CFLAGS = -g -O1 $(SAN)
LDFLAGS = $(SAN)
