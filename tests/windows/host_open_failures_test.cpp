// The open's table from system error codes to the program's open failures. wine gives only
// some of these codes for any name it is handed (host_files_test.cpp opens those): it has no
// write-protected media, no drive that is missing or not ready (an unknown drive letter reads
// as a missing file), no limit on open handles and no network paths; so the table is tested
// here directly.
#include <gtest/gtest.h>

#include "host/windows/files_internal.h"

namespace grainmap::host {
namespace {

struct TableCase {
  DWORD error;
  OpenFailure failure;
};

class OpenFailureTable : public ::testing::TestWithParam<TableCase> {};

TEST_P(OpenFailureTable, MapsTheHostsReason) {
  EXPECT_EQ(windows::open_failure_of(GetParam().error), GetParam().failure) << GetParam().error;
}

INSTANTIATE_TEST_SUITE_P(
    Codes, OpenFailureTable,
    ::testing::Values(TableCase{ERROR_FILE_NOT_FOUND, OpenFailure::NotFound},
                      TableCase{ERROR_PATH_NOT_FOUND, OpenFailure::NotFound},
                      TableCase{ERROR_TOO_MANY_OPEN_FILES, OpenFailure::TooManyOpenFiles},
                      TableCase{ERROR_ACCESS_DENIED, OpenFailure::AccessDenied},
                      TableCase{ERROR_WRITE_PROTECT, OpenFailure::AccessDenied},
                      TableCase{ERROR_INVALID_DRIVE, OpenFailure::NoSuchDevice},
                      TableCase{ERROR_NOT_READY, OpenFailure::NoSuchDevice},
                      TableCase{ERROR_BAD_UNIT, OpenFailure::NoSuchDevice},
                      TableCase{ERROR_BAD_NETPATH, OpenFailure::NoSuchDevice},
                      TableCase{ERROR_BAD_NET_NAME, OpenFailure::NoSuchDevice},
                      TableCase{ERROR_DEV_NOT_EXIST, OpenFailure::NoSuchDevice},
                      TableCase{ERROR_DEVICE_NOT_CONNECTED, OpenFailure::NoSuchDevice},
                      TableCase{ERROR_BAD_DEVICE, OpenFailure::NoSuchDevice},
                      TableCase{ERROR_INVALID_NAME, OpenFailure::BadName},
                      TableCase{ERROR_BAD_PATHNAME, OpenFailure::BadName},
                      TableCase{ERROR_FILENAME_EXCED_RANGE, OpenFailure::BadName},
                      // Any other reason, shown with the host's text for it.
                      TableCase{ERROR_SHARING_VIOLATION, OpenFailure::Other},
                      TableCase{ERROR_LOCK_VIOLATION, OpenFailure::Other},
                      TableCase{ERROR_NOT_ENOUGH_MEMORY, OpenFailure::Other},
                      TableCase{ERROR_DISK_FULL, OpenFailure::Other}));

}  // namespace
}  // namespace grainmap::host
