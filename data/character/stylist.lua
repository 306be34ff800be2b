-- The salon's stylist: a head-and-shoulders picture with eyes and a mouth of their own. She
-- blinks while idle; while talking her mouth follows the voice's level over four openings.
System = { Width = 1366, Height = 768 }

Character = {
    Pos = { 0, 0 },
    AnimSets = { "Idle", "Talk" },
    Idle = { "Idle" },
    Talk = { "Talk" },
    Animations = { "Idle", "Talk" },
}

Idle = {
    Layers = {
        { ElementID = "body", Frames = "character/stylist_body.png" },
        { ElementID = "eyes", Offset = { 50, 64 }, Frames = { "stylist_eyes_blink" } },
        { ElementID = "mouth", Offset = { 60, 100 }, Frames = "character/stylist_mouth0.png" },
    },
}

Talk = {
    Layers = {
        { ElementID = "body", Frames = "character/stylist_body.png" },
        { ElementID = "eyes", Offset = { 50, 64 }, Frames = { "stylist_eyes_blink" } },
        { ElementID = "mouth", Offset = { 60, 100 }, LipSync = 1, Frames = {
            "character/stylist_mouth0.png", "character/stylist_mouth1.png",
            "character/stylist_mouth2.png", "character/stylist_mouth3.png" } },
    },
}
