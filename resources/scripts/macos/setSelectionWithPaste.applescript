-- Makes the application with the given process name (first argument) paste
-- the clipboard. Sends no keys when the name is empty.
on run argv
	set targetName to item 1 of argv
	if targetName is "" then return
	tell application "System Events"
		if not (exists application process targetName) then return
		set frontmost of application process targetName to true
		delay 0.1
		keystroke "v" using command down
	end tell
end run
