#!/bin/sh
# Installs the Debian packages Quillmark needs, when they are missing, and
# configures and builds it. Sourced by run.sh (the program alone) and test.sh
# (the program and its tests).

# What the program needs to build and to run: the compiler and build tools,
# Qt with its X11 platform plugin and its German texts, SQLCipher, libcrypto,
# fontconfig with the fonts the windows use, libcups for printing, and xcb
# with its XTEST extension for the scripts' X11 helper.
QM_PROGRAM_PACKAGES="build-essential cmake ninja-build pkg-config
qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev qt6-translations-l10n
libsqlcipher-dev libssl-dev libfontconfig-dev fonts-dejavu-core
libxcb1-dev libxcb-xtest0-dev libcups2-dev"

# What only the tests need (test.sh): GoogleTest and Google Benchmark, the
# walks' own X server, window manager and X11 tools, the CUPS scheduler with
# its PDF printer and the PDF reader of the printing tests, the desktop
# files' validators and GIO's file-type lookup, the SQLCipher shell and git.
QM_TEST_PACKAGES="git sqlcipher
libgtest-dev libgmock-dev libbenchmark-dev
xvfb xauth openbox xdotool x11-utils x11-apps x11-xkb-utils
x11-session-utils x11-xserver-utils
poppler-utils cups printer-driver-cups-pdf
desktop-file-utils libglib2.0-bin"

# A faster linker for the many test programs (test.sh); the build links with
# lld or the system's linker where it is missing (CMakeLists.txt).
QM_OPTIONAL_PACKAGES="mold"

# The packages of the list given that are not installed.
qm_missing_packages() {
    missing=""
    for p in $1; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
    done
    echo "$missing"
}

# Installs the packages of the list given (default: the program's) that are
# missing; stops the script when that fails.
qm_install_deps() {
    missing=$(qm_missing_packages "${1:-$QM_PROGRAM_PACKAGES}")
    [ -z "$missing" ] && return 0
    echo "Installing missing packages:$missing"
    if [ "$(id -u)" = 0 ]; then
        SUDO=""
    elif command -v sudo >/dev/null 2>&1; then
        SUDO="sudo"
    else
        echo "Please install these Debian packages as root, then run this command again:" >&2
        echo "  apt-get install$missing" >&2
        exit 1
    fi
    $SUDO apt-get update -qq &&
        DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $missing >/dev/null || {
        echo "Could not install the packages. Please install them by hand:" >&2
        echo "  apt-get install$missing" >&2
        exit 1
    }
}

# The program's packages and the tests' (test.sh).
qm_install_test_deps() {
    qm_install_deps "$QM_PROGRAM_PACKAGES $QM_TEST_PACKAGES"
}

# Installs the optional packages where that needs no password; a failure only
# costs time.
qm_install_optional_deps() {
    missing=$(qm_missing_packages "$QM_OPTIONAL_PACKAGES")
    [ -z "$missing" ] && return 0
    if [ "$(id -u)" = 0 ]; then
        SUDO=""
    elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
        SUDO="sudo -n"
    else
        return 0
    fi
    echo "Installing optional packages:$missing"
    { DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $missing ||
        { $SUDO apt-get update -qq &&
            DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $missing; }
    } >/dev/null 2>&1 || echo "Not installed:$missing (the build links without it)"
}

# What run.sh builds: the program, the scripts' X11 helper and the demo
# sentence databases; the tests and benchmarks are left to test.sh.
QM_PROGRAM_TARGETS="quillmark quillmark-x11 demo_databases"

# Warnings are errors in both builds (run.sh and test.sh); the tests are
# configured where the first argument says ON (test.sh), left out otherwise,
# so that the program builds without GoogleTest.
qm_configure() {
    echo "Setting up the build folder $QM_ROOT/build (CMake) ..."
    cmake -S "$QM_ROOT" -B "$QM_ROOT/build" -G Ninja -DQM_WERROR=ON -DQM_BUILD_TESTS="${1:-OFF}"
}

# Everything, the tests included (test.sh).
qm_build() {
    qm_configure ON &&
        echo "Building Quillmark and its tests ..." &&
        cmake --build "$QM_ROOT/build" --parallel
}

# The program alone (run.sh).
qm_build_program() {
    qm_configure OFF &&
        echo "Building Quillmark (the first build takes a few minutes; later ones only what changed) ..." &&
        cmake --build "$QM_ROOT/build" --parallel --target $QM_PROGRAM_TARGETS
}

# A build tree with a sanitizer beside the normal one: build-asan for
# "address" (AddressSanitizer with UndefinedBehaviorSanitizer), build-tsan
# for "thread". Light optimisation and line tables only: the sanitizers need
# the faults found, not speed, and this compiles in about half the time.
qm_sanitizer_tree() {
    case $1 in
    address) echo "$QM_ROOT/build-asan" ;;
    thread) echo "$QM_ROOT/build-tsan" ;;
    esac
}

qm_configure_sanitizer_tree() {
    cmake -S "$QM_ROOT" -B "$(qm_sanitizer_tree "$1")" -G Ninja -DQM_WERROR=ON -DQM_BUILD_TESTS=ON \
        -DQM_SANITIZER="$1" -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG"
}

# What the sanitizer tests of a tree need (the target sanitizer_tests), and no
# more.
qm_build_sanitizer_tree() {
    qm_configure_sanitizer_tree "$1" &&
        cmake --build "$(qm_sanitizer_tree "$1")" --parallel --target sanitizer_tests
}
