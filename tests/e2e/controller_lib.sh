# The kernel's side of game controllers, played by a stand-in
# (kernel_standin.cpp, preloaded): the launcher runs with a private
# /dev/input of the test's (bubblewrap), whose nodes are named pipes the test
# writes the events of a recorded device into. Sourced after lib.sh; expects
# KERNEL_STANDIN, PAD_EVENTS and CONTROLLERS in the environment.

INPUT="$T/input"        # the launcher's /dev/input
DEVICES="$T/devices"    # what each node's device says of itself
GRABS="$T/grabs"        # what tried to take a device for itself
mkdir -p "$INPUT" "$DEVICES"
declare -A writer       # node: the test's descriptor on its pipe

# A device plugged in: its description, with the state of the moment after
# it (down BTN_SOUTH, value ABS_X 20000, ...), and its node. With
# --unreadable the node appears readable by nobody, as before a desktop
# grants the player access to it.
plug() { # [--unreadable] node fixture [state line...]
    local mode=0644 node fd
    [ "$1" != --unreadable ] || { mode=0 && shift; }
    node=$1
    cp "$CONTROLLERS/$2.txt" "$DEVICES/$node.txt"
    shift 2
    [ $# -eq 0 ] || printf '%s\n' "$@" >>"$DEVICES/$node.txt"
    mkfifo -m "$mode" "$INPUT/$node.new"
    exec {fd}<>"$INPUT/$node.new"
    writer[$node]=$fd
    mv "$INPUT/$node.new" "$INPUT/$node"
}
# Pulled out: the kernel ends the device's events, then removes its node.
unplug() { # node
    exec {writer[$1]}>&-
    unset "writer[$1]"
    rm -f "$INPUT/$1"
}
events() { # node, then events as pad_events takes them
    "$PAD_EVENTS" "${@:2}" >&"${writer[$1]}"
}
# Events the launcher has read once this returns (it fails, saying so, when
# the launcher did not read them in ten seconds): what is written after
# reaches it after these, though it comes from another device.
read_events() { # node, then events
    events "$1" --read "${@:2}"
}
# A button pressed and let go, as a player does.
tap() { # node code
    events "$1" key "$2" 1 syn
    sleep 0.05
    events "$1" key "$2" 0 syn
}

# Without capabilities, so that a node the launcher may not read is not
# read, even by root.
start_controller_launcher() { # [environment for the launcher...]
    (
        for fd in "${writer[@]}"; do exec {fd}>&-; done
        cd "$WORK" && exec bwrap --cap-drop ALL --dev-bind / / --dev /dev --bind "$INPUT" /dev/input \
            env LD_PRELOAD="$KERNEL_STANDIN" KERNEL_STANDIN_DEVICES="$DEVICES" \
            KERNEL_STANDIN_GRABS="$GRABS" "$@" "$LAUNCHER" 2>"$T/stderr"
    ) &
    launcher_pid=$!
}
# The dialog shown, with the focus the window manager gives it.
wait_controller_dialog() {
    wait_dialog && xdotool windowfocus --sync "$WIN"
}
