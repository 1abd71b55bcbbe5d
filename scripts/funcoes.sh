# shellcheck shell=bash
# Shared by the scripts (sourced, never run): who runs what, and clean-up at exit.
#
# The scripts run as root or as an ordinary user with sudo. Only package installation needs
# root (como_root); what is built and written below the repository (build/, out/) belongs to
# the user who invoked the script, also when that user ran it through sudo (como_usuario).

# Runs a command as root: directly when root, else through sudo.
como_root() {
  if [ "$(id -u)" -eq 0 ]; then
    "$@"
  elif command -v sudo >/dev/null 2>&1; then
    sudo "$@"
  else
    echo "This step needs root: run the script as root, or as a user with sudo." >&2
    return 1
  fi
}

# Runs a command as the user who invoked the script: the sudo caller when root came from sudo,
# else the current user.
como_usuario() {
  if [ "$(id -u)" -eq 0 ] && [ -n "${SUDO_UID:-}" ] && [ "${SUDO_UID}" != 0 ]; then
    setpriv --reuid="$SUDO_UID" --regid="$SUDO_GID" --init-groups \
      env HOME="$(getent passwd "$SUDO_UID" | cut -d: -f6)" "$@"
  else
    "$@"
  fi
}

# ao_sair <command...>: runs the command when the script ends, however it ends; commands
# registered later run first.
_korva_ao_sair=()
_korva_executa_ao_sair() {
  local i
  for ((i = ${#_korva_ao_sair[@]} - 1; i >= 0; i--)); do
    eval "${_korva_ao_sair[i]}" || true
  done
}
trap _korva_executa_ao_sair EXIT
ao_sair() {
  _korva_ao_sair+=("$(printf '%q ' "$@")")
}

# Qt wants a private runtime folder: when none is set, a temporary one, removed at exit.
garante_pasta_runtime() {
  if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    XDG_RUNTIME_DIR="$(como_usuario mktemp -d)"
    export XDG_RUNTIME_DIR
    ao_sair rm -rf "$XDG_RUNTIME_DIR"
  fi
}

# The CMake settings of a tree the Debian package is made from (scripts/pacote.sh, and the test
# tree of scripts/testar.sh, so the package needs no second build): installed below /usr with
# the libraries in a folder of their own, and every target compiled and linked with Debian's
# hardening flags (dpkg-buildflags, hardening=+all), brought to what newer dpkg gives on amd64:
# _FORTIFY_SOURCE=3 (checks copies into buffers whose size is known only at run time), stack
# clash and control-flow protection. Sets the array opcoes_pacote.
define_opcoes_pacote() {
  local CPPFLAGS CFLAGS CXXFLAGS LDFLAGS
  # From the repository's root: the flags map its paths to "." (reproducible), the same in
  # every script.
  eval "$(cd "$(dirname "${BASH_SOURCE[0]}")/.." &&
    DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
  CPPFLAGS="${CPPFLAGS/-D_FORTIFY_SOURCE=2/-D_FORTIFY_SOURCE=3}"
  if [ "$(dpkg-architecture -qDEB_HOST_ARCH)" = amd64 ]; then
    CFLAGS+=" -fstack-clash-protection -fcf-protection"
    CXXFLAGS+=" -fstack-clash-protection -fcf-protection"
  fi
  opcoes_pacote=(-DKORVA_PACOTE=ON -DCMAKE_INSTALL_PREFIX=/usr
    -DCMAKE_INSTALL_LIBDIR="lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/korva"
    -DCMAKE_C_FLAGS="$CPPFLAGS $CFLAGS" -DCMAKE_CXX_FLAGS="$CPPFLAGS $CXXFLAGS"
    -DCMAKE_EXE_LINKER_FLAGS="$LDFLAGS" -DCMAKE_SHARED_LINKER_FLAGS="$LDFLAGS"
    -DCMAKE_MODULE_LINKER_FLAGS="$LDFLAGS")
}
