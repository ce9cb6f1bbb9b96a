#!/bin/sh
# Installs the Debian packages Quillmark needs, when they are missing, and
# configures and builds it. Sourced by run.sh (the program alone) and test.sh
# (the program and its tests).

# What the program needs to build and to run: the compiler and build tools,
# Qt with its X11 platform plugin and its German texts, SQLCipher, libcrypto,
# fontconfig with the fonts the windows use, libcups for printing, xcb with
# its XTEST extension for the scripts' X11 helper, and libICE and libSM, whose
# error handlers the program replaces so that a lost session manager ends it
# cleanly.
QM_PROGRAM_PACKAGES="build-essential cmake ninja-build pkg-config
qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev qt6-translations-l10n
libsqlcipher-dev libssl-dev libfontconfig-dev fonts-dejavu-core
libxcb1-dev libxcb-xtest0-dev libice-dev libsm-dev libcups2-dev"

# What only the tests need (test.sh): GoogleTest and Google Benchmark, the
# walks' own X server, window manager and X11 tools, the CUPS scheduler with
# its PDF printer and the PDF reader of the printing tests, setfacl and
# getfacl (files saved over keep their ACL), the desktop files' validators
# and GIO's file-type lookup, the SQLCipher shell, git, and zip and xz for
# the archives the database check must tell apart.
QM_TEST_PACKAGES="git sqlcipher
libgtest-dev libgmock-dev libbenchmark-dev
xvfb xauth openbox xdotool x11-utils x11-apps x11-xkb-utils
x11-session-utils x11-xserver-utils
poppler-utils cups printer-driver-cups-pdf acl zip xz-utils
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

# The build trees are CMake presets (CMakePresets.json): "program" (run.sh:
# the program, its X11 helper and the demo databases, no test libraries
# needed) and "default" (test.sh: everything) in build/, "asan"
# (AddressSanitizer with UndefinedBehaviorSanitizer) in build-asan/ and
# "tsan" (ThreadSanitizer) in build-tsan/. Warnings are errors in all of
# them. The functions below only name the preset.

# The folder of a preset's tree.
qm_tree() {
    case $1 in
    asan) echo "$QM_ROOT/build-asan" ;;
    tsan) echo "$QM_ROOT/build-tsan" ;;
    *) echo "$QM_ROOT/build" ;;
    esac
}

# Configures the tree of the preset given (default: program).
qm_configure() {
    echo "Setting up the build folder $(qm_tree "${1:-program}") (CMake preset ${1:-program}) ..."
    (cd "$QM_ROOT" && cmake --preset "${1:-program}")
}

# Builds the configured tree of the preset given: what its build preset
# names (program: the program alone; tsan: the tests that start threads),
# or everything.
qm_build_preset() {
    (cd "$QM_ROOT" && cmake --build --preset "$1" --parallel)
}

# Everything, the tests included (test.sh).
qm_build() {
    qm_configure default &&
        echo "Building Quillmark and its tests ..." &&
        qm_build_preset default
}

# The program alone (run.sh), in build/. A tree that test.sh configured
# (with the tests) is taken as it is: configuring it for the program alone
# would drop the tests' targets, and the next test.sh would configure it
# back; built by target, one tree serves both commands and switching
# between them rebuilds nothing.
qm_build_program() {
    if [ ! -f "$(qm_tree program)/CMakeCache.txt" ]; then
        qm_configure program || return 1
    fi
    echo "Building Quillmark (the first build takes a few minutes; later ones only what changed) ..." &&
        qm_build_preset program
}

# A sanitizer tree (asan or tsan) beside the normal one.
qm_build_sanitizer_tree() {
    qm_configure "$1" && qm_build_preset "$1"
}
