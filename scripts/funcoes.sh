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
