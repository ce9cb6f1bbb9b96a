#!/bin/sh
# Installs the Debian packages Quillmark needs to build, run and test, when
# they are missing. Sourced by run.sh and test.sh.
QM_PACKAGES="build-essential cmake ninja-build pkg-config git
qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev qt6-translations-l10n
libsqlcipher-dev libssl-dev sqlcipher libfontconfig-dev
libgtest-dev libgmock-dev libbenchmark-dev
poppler-utils xvfb xauth openbox xdotool x11-utils x11-apps x11-xkb-utils fonts-dejavu-core
x11-session-utils x11-xserver-utils
libxcb1-dev libxcb-xtest0-dev
libcups2-dev cups printer-driver-cups-pdf"

# A faster linker for the many test programs (test.sh); the build links with
# lld or the system's linker where it is missing (CMakeLists.txt).
QM_OPTIONAL_PACKAGES="mold"

# The packages of the list given (default: QM_PACKAGES) that are not installed.
qm_missing_packages() {
    missing=""
    for p in ${1:-$QM_PACKAGES}; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
    done
    echo "$missing"
}

qm_install_deps() {
    missing=$(qm_missing_packages)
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

# Warnings are errors in both builds (run.sh and test.sh).
qm_configure() {
    echo "Setting up the build folder $QM_ROOT/build (CMake) ..."
    cmake -S "$QM_ROOT" -B "$QM_ROOT/build" -G Ninja -DQM_WERROR=ON
}

# Everything, the tests included (test.sh).
qm_build() {
    qm_configure &&
        echo "Building Quillmark and its tests ..." &&
        cmake --build "$QM_ROOT/build" --parallel
}

# The program alone (run.sh).
qm_build_program() {
    qm_configure &&
        echo "Building Quillmark (the first build takes a few minutes; later ones only what changed) ..." &&
        cmake --build "$QM_ROOT/build" --parallel --target $QM_PROGRAM_TARGETS
}
