-- Makes Microsoft Word, the target named by the first argument, paste the
-- clipboard in place of its selection. Sends nothing when the name is empty.
on run argv
	set targetName to item 1 of argv
	if targetName is "" then return
	tell application "Microsoft Word"
		activate
		paste object selection
	end tell
end run
